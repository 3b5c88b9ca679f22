#pragma once

namespace koML {

// Registers the tree types "SimpleTreeGrower" and "RdGreedy1D".
void registerSimpleRandomGrowers();

} // namespace koML
