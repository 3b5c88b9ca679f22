#pragma once

namespace koML {

// Adds the forest type "ClassicForest" (ClassicForestGrower) for every label type and run mode.
void registerClassicForest();

} // namespace koML
