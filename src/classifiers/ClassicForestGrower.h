#pragma once

#include "classifiers/ForestFrame.h"

namespace koML {

// The classic forest: the forest frame with every tree grown on its own class-balanced sample of
// the training rows (each class kept with probability sampling proportion x smallest class weight /
// its weight; the whole view when a class has no weight).
template <class T, unsigned N, bool V>
class ClassicForestGrower final : public SampledForestGrower<T, N, V> {
public:
    ClassicForestGrower(tForestSettings settings, std::unique_ptr<PartitionTreeGrower<T>>&& treeGrower)
        : SampledForestGrower<T, N, V>(settings, std::move(treeGrower), &classBalancedSubsample<T>) {}
};

} // namespace koML
