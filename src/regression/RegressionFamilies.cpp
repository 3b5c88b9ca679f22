#include "regression/RegressionFamilies.h"

#include "regression/RegressionRegistry.h"
#include "regression/SimpleOOBRegForest.h"
#include "regression/SimpleRegForest.h"

namespace koML {

void registerRegressionFamilies() {
    registerRegressionTreeGrowerFamily<RdGreedyReg1D>("RdGreedyReg1D");
    registerRegressionForestGrowerFamily<SimpleRegForest>("SimpleRegForest");
    // Each tree grows on the rows outside its out-of-bag share, which score it.
    registerRegressionForestGrowerFamily<SimpleOOBRegForest>("SimpleOOBRegForest",
                                                             {.leafRows = tLeafRows::sampleOutsideOutOfBag});
}

} // namespace koML
