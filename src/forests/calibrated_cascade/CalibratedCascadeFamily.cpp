#include "forests/calibrated_cascade/CalibratedCascadeFamily.h"

#include "classifiers/ForestRegistry.h"
#include "forests/calibrated_cascade/CalibratedFG.h"
#include "forests/calibrated_cascade/CascadeForest.h"

namespace koML {

void registerCalibratedCascadeForests() {
    // Each tree grows on the rows outside its out-of-bag share, which refill its leaves.
    registerForestGrowerFamily<CalibratedFG>("CalibratedFG", {.leafRows = tLeafRows::outOfBag});
    registerForestGrowerFamily<CascadeForest>("CascadeForest");
}

} // namespace koML
