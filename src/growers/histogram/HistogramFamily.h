#pragma once

namespace koML {

// Registers the tree type "GreedyNarrowH1D".
void registerHistogramGrowers();

} // namespace koML
