#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

namespace koML {

// Working tables of the split searches and the row partition, one set per thread and reused from
// node to node, so that searching and partitioning allocate only when a node needs more room than
// any node before it on the same thread. A search or partition takes it at its start and does not
// call another user of it.
struct tSplitScratch {
    std::vector<float> bins;         // histogram bins x classes; all zeros between searches
    std::vector<float> table;        // value codes x classes
    std::vector<float> classTotals;  // per class: every sampled row
    std::vector<float> extraTotals;  // per class: sampled rows kept out of the table (NaN values)
    std::vector<float> first;        // per class: first side
    std::vector<float> second;       // per class: second side
    std::vector<float> valueTotals;  // per value code
    std::vector<float> keys;         // per value code
    std::vector<std::size_t> order;  // value codes
    std::vector<float> exponents;    // per class: the distribution-normalised searches' class exponents
    std::vector<unsigned char> sides; // per row of a node: 1 for the second child
    std::vector<float> floatValues;   // per row of a node: one feature's float values
    std::vector<double> doubleValues; // per row of a node: one feature's double values

    // The node's values of one feature, for a float or double column.
    template <class D>
    std::vector<D>& nodeValues() {
        if constexpr (std::is_same_v<D, float>) return floatValues;
        else return doubleValues;
    }
};

// The calling thread's scratch.
tSplitScratch& threadSplitScratch();

} // namespace koML
