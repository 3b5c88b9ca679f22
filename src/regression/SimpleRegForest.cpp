/*
 * Builds a regression forest by giving growTreesInParallel a job that it runs numberOfTrees times
 * over the shared data. Each job draws its own bootstrap sample, grows a partition tree on it and
 * converts it to a regression tree of weight 1.
 */
#include "regression/SimpleRegForest.h"

#include "core/ForestTreeLoop.h"
#include "core/Instances.h"
#include "regression/BootstrapSample.h"

namespace koML {

template <class R, unsigned N, bool V>
std::vector<tWeightedRegressionTree<R>> SimpleRegForest<R, N, V>::getRegressionForest(ValuedDataSet<R>& data) {
    auto growOne = [this](const ValuedDataSet<R>& shared) { return growTree(shared); };
    return growTreesInParallel<N, V>(data, this->settings.numberOfTrees, growOne);
}

template <class R, unsigned N, bool V>
tWeightedRegressionTree<R> SimpleRegForest<R, N, V>::growTree(const ValuedDataSet<R>& data) const {
    // The shared view is copied into a fresh owned object before sampling, so no tree's sample
    // changes the data the other jobs read.
    std::unique_ptr<ValuedDataSet<R>> sample =
        bootstrapSample<R>(this->settings.samplingProportion, std::make_unique<ValuedDataSet<R>>(data));
    std::unique_ptr<tRegressionPartitionNode<R>> grown = this->treeGrower->grow(*sample);
    return tWeightedRegressionTree<R>{toRegressionTree<R>(*grown), 1.0f};
}

TOVAN_INSTANTIATE_CLASS_EACH_TARGET_TYPE_AND_RUN_MODE(SimpleRegForest)

} // namespace koML
