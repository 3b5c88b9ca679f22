#pragma once

// Definitions of the forest-growing frame; included by its instantiation files
// (ForestFrame<label type>.cpp, one per label type to keep each file small) and by the forest
// families that keep their trees in another form than compact classification trees, which
// instantiate growForestRecords with their own conversion (or growSampledTrees, for trees grown
// without a partition tree) in their own files.

#include "classifiers/ForestClassifier.h"
#include "classifiers/ForestFrame.h"
#include "core/FeatureTable.h"
#include "core/ForestTreeLoop.h"
#include "core/Terminal.h"

namespace koML {

// The tree loop over samples: each tree is growOne(sample), where sample is a new copy of the view
// refilled by `sample` with the rate, which growOne takes over (and frees before it returns the
// tree); otherwise as growTreesInParallel.
template <unsigned N, bool V, class T, class GrowOne>
auto growSampledTrees(const LabeledDataSet<T>& data, std::uint64_t count, float rate, tTreeSampler<T> sample,
                      GrowOne& growOne, tTreeCount* shared = nullptr) {
    auto growOnSample = [&](const LabeledDataSet<T>& view) { return growOne(sample(&rate, view.clone())); };
    return growTreesInParallel<N, V>(data, count, growOnSample, shared);
}

// The frame over any kind of kept tree: `keep` turns one grown partition tree into the record the
// forest keeps; it runs on the thread that grew the tree, before the partition tree (with the sample
// it grew from) is freed. Returns the records in the order in which they were finished.
template <unsigned N, bool V, class T, class Keep>
auto growForestRecords(const tForestGrowth<T>& growth, Keep keep) {
    auto growOne = [&growth, &keep](std::unique_ptr<LabeledDataSet<T>>&& sample) {
        // The sample is handed to the tree grower, which may grow the tree from it rather than
        // from a copy; it is freed with the partition tree.
        std::unique_ptr<tPartitionNode<T>> partition = growth.treeGrower->growFrom(std::move(sample));
        return keep(static_cast<const tPartitionNode<T>&>(*partition));
    };
    return growSampledTrees<N, V>(*growth.data, growth.numberOfTrees, growth.samplingProportion, growth.sample,
                                  growOne, growth.count);
}

template <class T, unsigned N, bool V>
std::vector<tWeightedClassificationTree> growForestTrees(const tForestGrowth<T>& growth) {
    return growForestRecords<N, V>(growth, [](const tPartitionNode<T>& partition) {
        return tWeightedClassificationTree{toClassificationTree<T>(partition), 1.0f};
    });
}

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> growForestClassifier(const tForestGrowth<T>& growth) {
    requireTrees(growth.numberOfTrees);
    std::vector<tWeightedClassificationTree> trees = growForestTrees<T, N, V>(growth);
    std::unique_ptr<tFeatureTable> features = makeFeatureTable(*growth.data->data);
    return makeForestClassifier<T>(std::move(features), std::move(trees));
}

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> SampledForestGrower<T, N, V>::getClassifier(const LabeledDataSet<T>& data) {
    return growForestClassifier<T, N, V>(
        {&data, this->treeGrower.get(), this->settings.numberOfTrees, this->settings.samplingProportion, sample});
}

} // namespace koML

#define TOVAN_FOREST_FRAME_INSTANCE_NV(T, N, V)                                                      \
    template std::vector<koML::tWeightedClassificationTree> koML::growForestTrees<T, N, V>(          \
        const koML::tForestGrowth<T>&);                                                              \
    template std::unique_ptr<koML::Classifier<T>> koML::growForestClassifier<T, N, V>(const koML::tForestGrowth<T>&); \
    template class koML::SampledForestGrower<T, N, V>;
#define TOVAN_FOREST_FRAME_INSTANCE(T)                                                                 \
    TOVAN_FOREST_FRAME_INSTANCE_NV(T, 1u, false)                                                       \
    TOVAN_FOREST_FRAME_INSTANCE_NV(T, 16u, false)                                                      \
    TOVAN_FOREST_FRAME_INSTANCE_NV(T, 16u, true)
