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

// What a forest type does with its settings beyond what every forest does (each tree grows on a
// share "sampling-proportion" of the rows and searches a share "feature-proportion" of the input
// features), as its family registers it with its name. The learner settings are judged by it
// before any work.
struct tForestTraits {
    // Each tree holds an out-of-bag share ("oob-proportion") of the rows back and grows on the
    // others, so a share of 1 or more leaves it none.
    bool growsOutsideOutOfBag = false;
    // Its models have a model-folder form: `learn -o` can save them.
    bool savable = true;
};

} // namespace koML
