#pragma once

#include "regression/RegressionForestGrower.h"
#include "core/Instances.h"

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

TOVAN_EXTERN_CLASS_EACH_TARGET_TYPE_AND_RUN_MODE(SimpleRegForest)

} // namespace koML
