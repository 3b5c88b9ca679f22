#pragma once

#include "classifiers/ClassifierGrower.h"
#include "core/Instances.h"

namespace koML {

// The classic forest: every tree is grown on its own class-balanced sample of the training rows
// (each class kept with probability sampling proportion x smallest class weight / its weight; the
// whole view when a class has no weight), with weight 1, in a task arena of concurrency N; V shows
// a progress bar. The out-of-bag proportion is not used.
template <class T, unsigned N, bool V>
class ClassicForestGrower : public ClassificationForestGrower<T> {
public:
    ClassicForestGrower(tForestSettings settings, std::unique_ptr<PartitionTreeGrower<T>>&& treeGrower)
        : ClassificationForestGrower<T>(settings, std::move(treeGrower)) {}

    std::unique_ptr<Classifier<T>> getClassifier(const LabeledDataSet<T>& data) override;
};

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(ClassicForestGrower)

} // namespace koML
