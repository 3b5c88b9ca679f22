#include "forests/calibrated_cascade/CascadeForest.h"

#include "classifiers/ForestClassifier.h"
#include "classifiers/ForestFrame.h"
#include "core/FeatureTable.h"
#include "core/ProgressBar.h"
#include "core/Terminal.h"
#include "forests/calibrated_cascade/RowPass.h"
#include "core/Instances.h"

#include <algorithm>
#include <optional>

namespace koML {

namespace {

// The working rows of the next stage: every row of the stage's, in order, its weight raised by 3
// where the stage's trees (lent for the pass and handed back) get its label wrong. Class weights and
// total are summed anew from the rows.
template <class T, unsigned N>
std::unique_ptr<LabeledDataSet<T>> raiseMisclassified(const LabeledDataSet<T>& working,
                                                      std::vector<tWeightedClassificationTree>& stageTrees) {
    ForestClassifier<T> stage(makeFeatureTable(*working.data), std::move(stageTrees));
    const std::vector<float> values = misclassifiedWeights<T, N>(stage, working);
    stageTrees = std::move(stage.trees);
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
    std::vector<tWeightedClassificationTree> trees;
    trees.reserve(numberOfTrees);
    while (count.grown.load() < numberOfTrees) {
        const std::uint64_t stageSize = std::min<std::uint64_t>(numberOfTrees - count.grown.load(), N);
        const tForestGrowth<T> growth{working.get(), this->treeGrower.get(), stageSize,
                                      this->settings.samplingProportion, &randomSubsample<T>, &count};
        std::vector<tWeightedClassificationTree> stageTrees = growForestTrees<T, N, false>(growth);
        if (count.grown.load() < numberOfTrees) working = raiseMisclassified<T, N>(*working, stageTrees);
        for (tWeightedClassificationTree& tree : stageTrees) trees.push_back(std::move(tree));
    }
    return makeForestClassifier<T>(makeFeatureTable(*data.data), std::move(trees));
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(CascadeForest)

} // namespace koML
