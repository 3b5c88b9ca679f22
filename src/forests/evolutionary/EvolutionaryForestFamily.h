#pragma once

namespace koML {

// Adds the forest type "EaForest" (EaForest) for every label type and run mode.
void registerEvolutionaryForests();

} // namespace koML
