#pragma once

namespace koML {

// Adds the forest types "CalibratedFG" (CalibratedFG) and "CascadeForest" (CascadeForest) for every
// label type and run mode.
void registerCalibratedCascadeForests();

} // namespace koML
