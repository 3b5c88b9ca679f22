#pragma once

#include "classifiers/ClassifierGrower.h"
#include "core/Instances.h"

namespace koML {

// The cascade forest: trees grow in stages of up to N trees (one tree per stage at concurrency 1),
// each tree on its own random subsample (rate: the sampling proportion, always applied) of the
// working rows, with weight 1. After every stage but the last, the stage's trees alone classify
// every working row, and each row they get wrong has 3 added to its weight for the stages after;
// raises add up and are never normalised. The result holds all `numberOfTrees` trees, stage after
// stage. V shows a progress bar over the trees. The out-of-bag proportion is not used.
template <class T, unsigned N, bool V>
class CascadeForest : public ClassificationForestGrower<T> {
public:
    CascadeForest(tForestSettings settings, std::unique_ptr<PartitionTreeGrower<T>>&& treeGrower)
        : ClassificationForestGrower<T>(settings, std::move(treeGrower)) {}

    std::unique_ptr<Classifier<T>> getClassifier(const LabeledDataSet<T>& data) override;
};

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(CascadeForest)

} // namespace koML
