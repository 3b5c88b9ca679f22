#pragma once

namespace koML {

// Adds the forest type "SimpleForest" (SimpleForest) for every label type and run mode.
void registerSimpleForest();

} // namespace koML
