#include "regression/RegressionFamilies.h"

#include "regression/RegressionRegistry.h"
#include "regression/SimpleOOBRegForest.h"
#include "regression/SimpleRegForest.h"

namespace koML {

void registerRegressionFamilies() {
    registerRegressionTreeGrowerFamily<RdGreedyReg1D>("RdGreedyReg1D");
    registerRegressionForestGrowerFamily<SimpleRegForest>("SimpleRegForest");
    registerRegressionForestGrowerFamily<SimpleOOBRegForest>("SimpleOOBRegForest");
}

} // namespace koML
