#include "forests/calibrated_cascade/CascadeForest.h"

#include "classifiers/ForestClassifier.h"
#include "classifiers/ForestFrame.h"
#include "classifiers/RowPass.h"
#include "core/FeatureTable.h"
#include "core/ForestTreeLoop.h"
#include "core/Instances.h"
#include "core/ProgressBar.h"
#include "core/Terminal.h"

#include <algorithm>
#include <optional>

namespace koML {

namespace {

// The working rows of the next stage: every row of the stage's, in order, its weight raised by 3
// where the stage's trees get its label wrong. Class weights and total are summed anew from the rows.
template <class T, unsigned N>
std::unique_ptr<LabeledDataSet<T>> raiseMisclassified(const LabeledDataSet<T>& working, const tLentTrees& stage) {
    const std::vector<float> values = misclassifiedWeights<T, N>(stage, working);
    return reweighted(working, values, [](float weight, bool wrong) { return wrong ? weight + 3.0f : weight; });
}

} // namespace

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> CascadeForest<T, N, V>::getClassifier(const LabeledDataSet<T>& data) {
    const std::uint64_t numberOfTrees = this->settings.numberOfTrees;
    requireTrees(numberOfTrees);
    tTreeCount count;
    std::optional<koTerminal::ProgressBar> bar;
    if constexpr (V) {
        bar.emplace(numberOfTrees, 50);
        bar->update(0);
        count.bar = &*bar;
    }
    std::unique_ptr<LabeledDataSet<T>> working = data.clone();
    // Every stage's view is over the data's problem: one feature table serves all the row passes and the forest.
    std::unique_ptr<tFeatureTable> features = makeFeatureTable(*data.data);
    std::vector<tWeightedClassificationTree> trees;
    trees.reserve(numberOfTrees);
    while (count.grown.load() < numberOfTrees) {
        const std::uint64_t stageSize = std::min<std::uint64_t>(numberOfTrees - count.grown.load(), N);
        const tForestGrowth<T> growth{working.get(), this->treeGrower.get(), stageSize,
                                      this->settings.samplingProportion, &randomSubsample<T>, &count};
        std::vector<tWeightedClassificationTree> stageTrees = growForestTrees<T, N, false>(growth);
        if (count.grown.load() < numberOfTrees)
            working = raiseMisclassified<T, N>(*working, tLentTrees{*features, stageTrees});
        for (tWeightedClassificationTree& tree : stageTrees) trees.push_back(std::move(tree));
    }
    return makeForestClassifier<T>(std::move(features), std::move(trees));
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(CascadeForest)

} // namespace koML
