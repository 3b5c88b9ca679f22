#pragma once

namespace koML {

// Registers the forest types "SimpleValueForest", "WeightingForest" and "PrototypeSampleForest",
// each built around the tree grower that the tree type names.
void registerSamplingValueForests();

} // namespace koML
