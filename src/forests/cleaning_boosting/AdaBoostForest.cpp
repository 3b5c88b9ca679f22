#include "forests/cleaning_boosting/AdaBoostForest.h"

#include "classifiers/ForestClassifier.h"
#include "classifiers/ForestFrame.h"
#include "classifiers/RowPass.h"
#include "core/FeatureTable.h"
#include "core/Instances.h"
#include "core/ProgressBar.h"
#include "core/Terminal.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>

namespace koML {

namespace {

// The round error as the weights take it: the formulas hold for every error strictly between 0 and
// 1 and give non-finite weights at 0 (no row wrong) and 1 (no row right; a float sum of all the
// weights may come out a little above 1), where the error is taken as the bound next to it.
float finiteRoundError(float error, float bound) {
    if (error <= 0.0f) return bound;
    if (error >= 1.0f) return 1.0f - bound;
    return error;
}

} // namespace

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> AdaBoostForest<T, N, V>::getClassifier(const LabeledDataSet<T>& data) {
    const std::uint64_t numberOfTrees = this->settings.numberOfTrees;
    requireTrees(numberOfTrees);
    const std::uint64_t roundSize = std::min<std::uint64_t>(numberOfTrees, N);
    const std::uint64_t rounds = numberOfTrees / roundSize;
    std::optional<koTerminal::ProgressBar> bar;
    std::uint64_t finishedRounds = 0;
    if constexpr (V) {
        bar.emplace(rounds, 50);
        bar->update(0);
    }

    // The first round's rows weigh 1 in all (a view of total 0 keeps its weights of 0).
    auto view = std::make_unique<LabeledDataSet<T>>(data.data, data.classCount());
    view->reserve(data.size());
    const float scale = data.total() > 0.0f ? 1.0f / data.total() : 0.0f;
    for (const tWeightedIndex& row : data.rows()) view->addRow(row.row, row.weight * scale);
    // K - 1 classes to be wrong in; a problem of one class has none, and its trees keep a finite weight.
    const std::uint64_t classes = data.classCount();
    const float classTerm = classes > 1 ? std::log(static_cast<float>(classes - 1)) : 0.0f;
    const float k = static_cast<float>(classes);

    const float samplingProportion = this->settings.samplingProportion;
    // Every round's view is over the data's problem: one feature table serves all the row passes and the forest.
    std::unique_ptr<tFeatureTable> features = makeFeatureTable(*data.data);
    std::vector<tWeightedClassificationTree> trees;
    trees.reserve(roundSize * rounds);
    for (std::uint64_t round = 0; round < rounds; ++round) {
        const tForestGrowth<T> growth{view.get(), this->treeGrower.get(), roundSize, samplingProportion,
                                      &subsampleBelowOne<T>};
        std::vector<tWeightedClassificationTree> roundTrees = growForestTrees<T, N, false>(growth);
        const std::vector<float> values = misclassifiedWeights<T, N>(tLentTrees{*features, roundTrees}, *view);
        float error = 0.0f;
        for (float value : values) error += value;

        const float bounded = finiteRoundError(error, roundErrorBound);
        const float wrongFactor = 1.0f / (k * bounded);
        const float rightFactor = 1.0f / (k * (1.0f - bounded));
        const float alpha = std::log((1.0f - bounded) / bounded) + classTerm;

        view = reweighted(*view, values,
                          [&](float weight, bool wrong) { return weight * (wrong ? wrongFactor : rightFactor); });

        for (tWeightedClassificationTree& tree : roundTrees) {
            tree.weight = alpha;
            trees.push_back(std::move(tree));
        }
        std::cout << static_cast<double>(error) << std::endl;
        if constexpr (V) bar->update(++finishedRounds);
    }
    return makeForestClassifier<T>(std::move(features), std::move(trees));
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(AdaBoostForest)

} // namespace koML
