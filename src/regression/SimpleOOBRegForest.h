#pragma once

#include "regression/RegressionForestGrower.h"
#include "core/Instances.h"

#include <vector>

namespace koML {

// Grows numberOfTrees trees in a task arena of concurrency N. Each tree divides the rows at random:
// a row joins the growing view with probability (1 - oobProportion) * samplingProportion and the
// scoring view otherwise; the tree grows on the first and its raw weight is its mean squared error
// on the second (evaluateErrors). Once all trees are grown the weights are normalised. V draws a
// progress bar.
template <class R, unsigned N, bool V>
class SimpleOOBRegForest final : public RegressionForestGrower<R> {
public:
    using RegressionForestGrower<R>::RegressionForestGrower;

    std::vector<tWeightedRegressionTree<R>> getRegressionForest(ValuedDataSet<R>& data) override;
    // The work for one tree; its weight is the raw error (no progress report).
    tWeightedRegressionTree<R> growTree(const ValuedDataSet<R>& data) const;
};

// Turns raw errors into weights in [0, 1]: with M the largest finite raw error (and at least 0),
// w becomes (M - w) * (1 / M): the worst tree gets 0, an exact one 1. When M is 0 (every tree exact,
// or every scoring view empty) every tree gets 1; an error that is NaN or infinite gets 0.
template <class R>
void normaliseOutOfBagWeights(std::vector<tWeightedRegressionTree<R>>& trees);

TOVAN_EXTERN_CLASS_EACH_TARGET_TYPE_AND_RUN_MODE(SimpleOOBRegForest)
TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE(normaliseOutOfBagWeights)

} // namespace koML
