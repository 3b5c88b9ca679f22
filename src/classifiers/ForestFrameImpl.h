#pragma once

// Definitions of the forest-growing frame; included only by its instantiation files
// (ForestFrame<label type>.cpp), one per label type to keep each file small.

#include "classifiers/ForestClassifier.h"
#include "classifiers/ForestFrame.h"
#include "core/FeatureTable.h"
#include "core/Parallel.h"
#include "core/ProgressBar.h"
#include "core/Terminal.h"

#include <atomic>
#include <optional>

namespace koML {

template <class T, unsigned N, bool V>
std::vector<tWeightedClassificationTree> growForestTrees(const tForestGrowth<T>& growth) {
    const float rate = growth.samplingProportion;
    std::optional<koTerminal::ProgressBar> bar;
    std::atomic<std::uint64_t> converted{0};
    if constexpr (V) {
        bar.emplace(growth.numberOfTrees, 50);
        bar->update(0);
    }
    auto growTree = Basics::makeLambda([&](const LabeledDataSet<T>& data) {
        // The sample is handed to the tree grower, which may grow the tree from it rather than
        // from a copy; it is freed with the partition tree.
        std::unique_ptr<tPartitionNode<T>> partition = growth.treeGrower->growFrom(growth.sample(&rate, data.clone()));
        tWeightedClassificationTree tree{toClassificationTree<T>(*partition), 1.0f};
        if constexpr (V) bar->update(converted.fetch_add(1) + 1);
        partition.reset();
        return tree;
    });
    Basics::Repeat<N, decltype(growTree)&> repeat(growTree, growth.numberOfTrees);
    return repeat.exec(*growth.data);
}

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> growForestClassifier(const tForestGrowth<T>& growth) {
    if (growth.numberOfTrees == 0)
        koTerminal::exitProgram("A forest needs at least one tree: \"number-of-trees\" is 0.");
    std::vector<tWeightedClassificationTree> trees = growForestTrees<T, N, V>(growth);
    std::unique_ptr<tFeatureTable> features = makeFeatureTable(*growth.data->data);
    return makeForestClassifier<T>(std::move(features), std::move(trees));
}

} // namespace koML

#define TOVAN_FOREST_FRAME_INSTANCE_NV(T, N, V)                                                      \
    template std::vector<koML::tWeightedClassificationTree> koML::growForestTrees<T, N, V>(          \
        const koML::tForestGrowth<T>&);                                                              \
    template std::unique_ptr<koML::Classifier<T>> koML::growForestClassifier<T, N, V>(const koML::tForestGrowth<T>&);
#define TOVAN_FOREST_FRAME_INSTANCE(T)             \
    TOVAN_FOREST_FRAME_INSTANCE_NV(T, 1u, false)  \
    TOVAN_FOREST_FRAME_INSTANCE_NV(T, 16u, false) \
    TOVAN_FOREST_FRAME_INSTANCE_NV(T, 16u, true)
