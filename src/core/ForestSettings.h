#pragma once

#include <cstdint>

namespace koML {

// The settings of a forest grower, read from "forest-settings" and copied by value into every
// forest grower.
struct tForestSettings {
    std::uint64_t numberOfTrees = 0;  // "number-of-trees"
    float samplingProportion = 0.0f;  // "sampling-proportion"
    float oobProportion = 0.0f;       // "oob-proportion"
};

// Where the weights of a tree's leaves come from in a forest type: the proportions under which
// they draw no row would leave every leaf of a tree without weight, and are refused before any work.
enum class tLeafRows {
    // The rows each tree draws at "sampling-proportion" and grows on (most forests).
    sample,
    // The rows drawn at "sampling-proportion" outside an out-of-bag share ("oob-proportion") that
    // each tree holds back: a share of 1 or more leaves none.
    sampleOutsideOutOfBag,
    // The out-of-bag share alone: each tree grows on the other rows (a tree of one leaf when there
    // are none) and its leaves are refilled from the share.
    outOfBag,
};

// What a forest type does with its settings beyond what every forest does (each tree searches a
// share "feature-proportion" of the input features at a node), as its family registers it with its
// name. The learner settings are judged by it before any work.
struct tForestTraits {
    tLeafRows leafRows = tLeafRows::sample;
    // Its models have a model-folder form: `learn -o` can save them.
    bool savable = true;
};

} // namespace koML
