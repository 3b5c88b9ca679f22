#pragma once

#include "regression/RegressionForestGrower.h"

namespace koML {

// Grows numberOfTrees trees in a task arena of concurrency N (1 or 16), each on its own bootstrap
// sample of the rows (samplingProportion), every tree with weight 1. V draws a progress bar.
template <class R, unsigned N, bool V>
class SimpleRegForest final : public RegressionForestGrower<R> {
public:
    using RegressionForestGrower<R>::RegressionForestGrower;

    std::vector<tWeightedRegressionTree<R>> getRegressionForest(ValuedDataSet<R>& data) override;
    // The work for one tree (no progress report).
    tWeightedRegressionTree<R> growTree(const ValuedDataSet<R>& data) const;
};

#define TOVAN_SIMPLE_REG_FOREST_EXTERN(R)             \
    extern template class SimpleRegForest<R, 1u, false>;  \
    extern template class SimpleRegForest<R, 16u, false>; \
    extern template class SimpleRegForest<R, 16u, true>;
TOVAN_SIMPLE_REG_FOREST_EXTERN(float)
TOVAN_SIMPLE_REG_FOREST_EXTERN(double)
#undef TOVAN_SIMPLE_REG_FOREST_EXTERN

} // namespace koML
