#pragma once

#include "classifiers/ClassifierGrower.h"
#include "classifiers/ForestFrame.h"
#include "core/ForestSettings.h"
#include "core/Instances.h"
#include "forests/sampling_value/Samplers.h"

#include <memory>

namespace koML {

// The forest growers of this family, each on the forest frame with the configured tree grower, in a
// task arena of concurrency N (V shows a progress bar); every tree has weight 1 and the out-of-bag
// proportion is not used.

// "SimpleValueForest": every tree on a plain random subsample of its copy of the view (the whole copy
// at a sampling proportion of 1, above, or NaN), reduced to a value tree at once (one label per
// leaf); the trees vote in a ValueForestClassifier whose dimension is the output attribute's number
// of values.
template <class T, unsigned N, bool V>
class SimpleValueForest : public ClassificationForestGrower<T> {
public:
    SimpleValueForest(tForestSettings settings, std::unique_ptr<PartitionTreeGrower<T>>&& treeGrower)
        : ClassificationForestGrower<T>(settings, std::move(treeGrower)) {}

    std::unique_ptr<Classifier<T>> getClassifier(const LabeledDataSet<T>& data) override;
};

// "WeightingForest": the forest frame with every tree on its copy of the view re-weighted by class
// (classWeightedSubsample, whatever the sampling proportion), kept as a compact tree in a
// ForestClassifier.
template <class T, unsigned N, bool V>
class WeightingForest final : public SampledForestGrower<T, N, V> {
public:
    WeightingForest(tForestSettings settings, std::unique_ptr<PartitionTreeGrower<T>>&& treeGrower)
        : SampledForestGrower<T, N, V>(settings, std::move(treeGrower), &classWeightedSubsample<T>) {}
};

// "PrototypeSampleForest": the forest frame with every tree on its copy of the view thinned by
// prototype sampling when the sampling proportion is below 1 (the whole copy otherwise), kept as a
// compact tree in a ForestClassifier.
template <class T, unsigned N, bool V>
class PrototypeSampleForest final : public SampledForestGrower<T, N, V> {
public:
    PrototypeSampleForest(tForestSettings settings, std::unique_ptr<PartitionTreeGrower<T>>&& treeGrower)
        : SampledForestGrower<T, N, V>(settings, std::move(treeGrower), &prototypeSampleBelowOne<T>) {}
};

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(SimpleValueForest)

} // namespace koML
