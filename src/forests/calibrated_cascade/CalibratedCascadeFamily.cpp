#include "forests/calibrated_cascade/CalibratedCascadeFamily.h"

#include "classifiers/ForestRegistry.h"
#include "forests/calibrated_cascade/CalibratedFG.h"
#include "forests/calibrated_cascade/CascadeForest.h"

namespace koML {

void registerCalibratedCascadeForests() {
    registerForestGrowerFamily<CalibratedFG>("CalibratedFG");
    registerForestGrowerFamily<CascadeForest>("CascadeForest");
}

} // namespace koML
