#pragma once

#include <cstdint>

// The settings records of the regression growers. They live in their own namespace so that they
// never collide with the records of the classification growers, which the regression area cannot
// see; the fields and their meaning are the same.
namespace koML::regression {

// Tree grower settings: maximum depth, desired leaf size (a node with at most this many rows stays
// a leaf) and the proportion of input features drawn at each node.
struct tTreeSettings {
    std::uint64_t maxDepth = 0;
    std::uint64_t desiredLeafSize = 0;
    float featureProportion = 0.0f;
};

// Forest grower settings: number of trees, sampling proportion and out-of-bag proportion.
struct tForestSettings {
    std::uint64_t numberOfTrees = 0;
    float samplingProportion = 0.0f;
    float oobProportion = 0.0f;
};

} // namespace koML::regression
