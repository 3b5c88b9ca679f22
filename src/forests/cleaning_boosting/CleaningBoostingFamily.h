#pragma once

namespace koML {

// Adds the forest types "DCForest" (DCForest) and "AdaBoostForest" (AdaBoostForest) for every label
// type and run mode.
void registerCleaningBoostingForests();

} // namespace koML
