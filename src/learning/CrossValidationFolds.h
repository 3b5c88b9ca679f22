#pragma once

#include "core/LabeledDataSet.h"
#include "core/Random.h"

#include <cstdint>
#include <vector>

namespace koML {

// What the cross-validation drivers share: the row list, its shuffle, the cut of one fold and the
// fold's header line.

// Rows 0 .. rowCount - 1 in data order, each of weight 1 (capacity reserved once).
std::vector<tWeightedIndex> unitWeightRows(std::uint64_t rowCount);

// A uniform random permutation of the list in place (Fisher-Yates with bounded uniform draws),
// drawn from the calling thread's random state, which is seeded first if it is not yet.
void shuffleRows(std::vector<tWeightedIndex>& rows);

// The rows at list positions inside the hold-out part go to the hold-out view, all others to the
// training view, both in list order. View is a classification or a regression view.
template <class View>
void splitFold(const std::vector<tWeightedIndex>& rows, const tBatch& holdOutPart, View& training, View& holdOut) {
    const auto [offset, size] = holdOutPart;
    if constexpr (requires { training.reserve(std::size_t{}); }) {
        training.reserve(rows.size() - size);
        holdOut.reserve(size);
    }
    for (std::size_t position = 0; position < rows.size(); ++position) {
        const bool heldOut = position >= offset && position < offset + size;
        (heldOut ? holdOut : training).addRow(rows[position]);
    }
}

// "── Cross-validation ─ Run: <run + 1>, hold-out partition: <partition + 1> ──", numbers in blue.
void printFoldHeader(std::uint64_t run, std::uint64_t partition);

} // namespace koML
