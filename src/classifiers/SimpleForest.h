#pragma once

#include "classifiers/ForestFrame.h"

namespace koML {

// The simple (random) forest: the forest frame with every tree grown on a uniform random subsample
// of the training rows (each row kept with the sampling proportion as probability), or on all rows
// when the proportion is 1 or more (or not a number).
template <class T, unsigned N, bool V>
class SimpleForest final : public SampledForestGrower<T, N, V> {
public:
    SimpleForest(tForestSettings settings, std::unique_ptr<PartitionTreeGrower<T>>&& treeGrower)
        : SampledForestGrower<T, N, V>(settings, std::move(treeGrower), &subsampleBelowOne<T>) {}
};

} // namespace koML
