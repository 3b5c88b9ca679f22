#pragma once

namespace koML {

// Adds the regression tree type "RdGreedyReg1D" and the regression forest types "SimpleRegForest"
// and "SimpleOOBRegForest".
void registerRegressionFamilies();

} // namespace koML
