#pragma once

#include "classifiers/ClassifierGrower.h"
#include "core/Instances.h"

namespace koML {

// The boosting forest (multi-class boosting over small forests). The rows start with their weights
// divided by the total; every round grows N trees (one at concurrency 1) on the round's rows, each on
// a uniform subsample when the sampling proportion is below 1. The round error err is the weight of
// the rows those trees get wrong; with K classes the round's trees get the weight
// log((1 - err) / err) + log(K - 1), wrong rows are multiplied by 1 / (K err) and right ones by
// 1 / (K (1 - err)), and err is written on a line of its own in standard output's current number
// format. numberOfTrees / N rounds run (a request below N trees: one round of that many). An error
// of 0 (no row wrong) enters the weights as roundErrorBound and an error of 1 or more (no row
// right) as 1 - roundErrorBound, so that such a round gives finite weights; every error in between
// enters as it is. V shows a progress bar over the rounds. The out-of-bag proportion is not used.
template <class T, unsigned N, bool V>
class AdaBoostForest : public ClassificationForestGrower<T> {
public:
    AdaBoostForest(tForestSettings settings, std::unique_ptr<PartitionTreeGrower<T>>&& treeGrower)
        : ClassificationForestGrower<T>(settings, std::move(treeGrower)) {}

    std::unique_ptr<Classifier<T>> getClassifier(const LabeledDataSet<T>& data) override;

    static constexpr float roundErrorBound = 1e-6f;
};

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(AdaBoostForest)

} // namespace koML
