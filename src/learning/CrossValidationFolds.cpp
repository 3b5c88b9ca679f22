/*
 * Helpers shared by the cross-validation drivers: they build the unit-weight row list, shuffle it
 * and print each fold's header.
 */
#include "learning/CrossValidationFolds.h"

#include "core/Terminal.h"

#include <iostream>
#include <utility>

namespace koML {

std::vector<tWeightedIndex> unitWeightRows(std::uint64_t rowCount) {
    std::vector<tWeightedIndex> rows;
    rows.reserve(rowCount);
    for (std::uint64_t row = 0; row < rowCount; ++row) rows.push_back({row, 1.0f});
    return rows;
}

void shuffleRows(std::vector<tWeightedIndex>& rows) {
    initThreadRandom();
    // Going from the last position down, each position takes a row drawn from the positions not
    // yet fixed. With 3 rows, position 2 draws from 0..2, then position 1 draws from 0..1. Lists
    // of 0 or 1 rows stay unchanged.
    for (std::size_t i = rows.size(); i > 1; --i) {
        const std::size_t j = static_cast<std::size_t>(randomInt(0, i - 1));
        std::swap(rows[i - 1], rows[j]);
    }
}

void printFoldHeader(std::uint64_t run, std::uint64_t partition) {
    std::cout << "── Cross-validation ─ Run: " << koTerminal::colourBlue << run + 1 << koTerminal::colourReset
              << ", hold-out partition: " << koTerminal::colourBlue << partition + 1 << koTerminal::colourReset
              << " ──" << std::endl;
}

} // namespace koML
