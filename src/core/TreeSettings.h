#pragma once

#include <cstdint>

namespace koML {

// The settings of a tree grower, copied by value into every grower and never changed there.
struct tTreeSettings {
    std::uint64_t maxDepth = 0;        // nodes at this depth or deeper stay leaves (0: the root is a leaf)
    std::uint64_t desiredLeafSize = 0; // nodes with at most this many rows stay leaves
    float featureProportion = 0.0f;    // share of the input features searched at each node
};

} // namespace koML
