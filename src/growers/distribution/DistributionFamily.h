#pragma once

namespace koML {

// Registers the tree type "DistTreeGrower".
void registerDistributionGrowers();

} // namespace koML
