#pragma once

#include "classifiers/ClassifierGrower.h"
#include "core/ForestSettings.h"
#include "core/Instances.h"
#include "core/TreeSettings.h"
#include "forests/mcts/MctsTreeGrower.h"

#include <memory>

namespace koML {

// The Monte-Carlo tree-search forest ("MctsForest"): the forest-growing frame with every tree grown
// by its embedded MctsTreeGrower, held by value, on its own copy of the training view, thinned by a
// plain random subsample when the sampling proportion is below 1 (the whole copy at 1, above, or
// NaN); trees of weight 1 in a ForestClassifier, grown in a task arena of concurrency N; V shows a
// progress bar. The out-of-bag proportion is not used.
template <class T, unsigned N, bool V>
class MctsForest : public IClassifierGrower<T> {
public:
    // The tree grower searches with the tree settings and finishes its trees with the tree grower
    // that the tree type names (taken over).
    MctsForest(tForestSettings settings, tTreeSettings tree, std::unique_ptr<PartitionTreeGrower<T>>&& finishingGrower)
        : settings(settings), treeGrower(std::move(finishingGrower), tree) {}

    std::unique_ptr<Classifier<T>> getClassifier(const LabeledDataSet<T>& data) override;

    tForestSettings settings;
    MctsTreeGrower<T> treeGrower;
};

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(MctsForest)

} // namespace koML
