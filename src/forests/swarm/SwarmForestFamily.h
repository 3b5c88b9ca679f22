#pragma once

namespace koML {

// Adds the forest type "PsoForest" (PsoForest, which grows its own box trees) for every label type
// and run mode.
void registerSwarmForests();

} // namespace koML
