/*
 * Grows an out-of-bag weighted regression forest. Each tree splits the rows at random into a
 * growing view and a scoring view, grows on the first, and keeps its mean squared error on the
 * second as its raw weight. After every tree is grown, normaliseOutOfBagWeights maps these raw
 * errors into weights.
 */
#include "regression/SimpleOOBRegForest.h"

#include "core/FeatureTable.h"
#include "core/ForestTreeLoop.h"
#include "core/Instances.h"
#include "core/Random.h"
#include "regression/ErrorEvaluator.h"

#include <algorithm>
#include <cmath>

namespace koML {

template <class R, unsigned N, bool V>
std::vector<tWeightedRegressionTree<R>> SimpleOOBRegForest<R, N, V>::getRegressionForest(ValuedDataSet<R>& data) {
    // growTree is const and takes the shared view by const reference, so parallel tasks only read
    // the input data.
    auto growOne = [this](const ValuedDataSet<R>& shared) { return growTree(shared); };
    std::vector<tWeightedRegressionTree<R>> trees =
        growTreesInParallel<N, V>(data, this->settings.numberOfTrees, growOne);
    normaliseOutOfBagWeights(trees);
    return trees;
}

template <class R, unsigned N, bool V>
tWeightedRegressionTree<R> SimpleOOBRegForest<R, N, V>::growTree(const ValuedDataSet<R>& data) const {
    // For example, with oobProportion 0.25 and samplingProportion 0.8, p is 0.75 * 0.8 = 0.6.
    const float p = (1.0f - this->settings.oobProportion) * this->settings.samplingProportion;
    ValuedDataSet<R> growing(data.features);
    ValuedDataSet<R> scoring(data.features);
    for (const tWeightedIndex& row : data.rows) {
        // Every row lands in exactly one of the two views, and each tree makes its own random
        // draw.
        if (randomFloat() < p) growing.addRow(row);
        else scoring.addRow(row);
    }
    std::unique_ptr<tRegressionNode<R>> tree = toRegressionTree<R>(*this->treeGrower->grow(growing));
    // The regressor owns a feature table of its own. takeRoot moves the tree back out before the
    // regressor is destroyed.
    TreeRegressor<R> regressor(makeFeatureTable(*data.features), std::move(tree));
    const tErrorEvaluation errors = evaluateErrors<R>(tErrorEvaluatorInput<R>{&regressor, &scoring});
    return tWeightedRegressionTree<R>{regressor.takeRoot(), errors.mse};
}

template <class R>
void normaliseOutOfBagWeights(std::vector<tWeightedRegressionTree<R>>& trees) {
    // Example: raw errors 0.2, 0.5 and NaN give largest 0.5 and weights 0.6, 0 and 0. Largest
    // starts at 0, so an empty list or an all-NaN list leaves it at 0.
    float largest = 0.0f;
    for (const tWeightedRegressionTree<R>& tree : trees)
        if (std::isfinite(tree.weight)) largest = std::max(largest, tree.weight);
    for (tWeightedRegressionTree<R>& tree : trees) {
        if (!std::isfinite(tree.weight)) tree.weight = 0.0f;
        else if (largest == 0.0f) tree.weight = 1.0f; // every tree exact: none is worse than another
        else tree.weight = (largest - tree.weight) * (1.0f / largest);
    }
}

TOVAN_INSTANTIATE_CLASS_EACH_TARGET_TYPE_AND_RUN_MODE(SimpleOOBRegForest)
TOVAN_INSTANTIATE_FUNCTION_EACH_TARGET_TYPE(normaliseOutOfBagWeights)

} // namespace koML
