#pragma once

#include "classifiers/ClassifierGrower.h"
#include "core/Instances.h"

namespace koML {

// The simple (random) forest: every tree is grown on a uniform random subsample of the training
// rows (each row kept with the sampling proportion as probability), or on all rows when the
// proportion is 1 or more (or not a number), with weight 1, in a task arena of concurrency N;
// V shows a progress bar. The out-of-bag proportion is not used.
template <class T, unsigned N, bool V>
class SimpleForest : public ClassificationForestGrower<T> {
public:
    SimpleForest(tForestSettings settings, std::unique_ptr<PartitionTreeGrower<T>>&& treeGrower)
        : ClassificationForestGrower<T>(settings, std::move(treeGrower)) {}

    std::unique_ptr<Classifier<T>> getClassifier(const LabeledDataSet<T>& data) override;
};

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(SimpleForest)

} // namespace koML
