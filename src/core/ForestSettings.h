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

} // namespace koML
