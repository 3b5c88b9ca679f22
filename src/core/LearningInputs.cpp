/*
 * Checks cross-validation settings. Counts that make no sense are refused before the data is read,
 * and a partition count larger than the output column's row count ends the program.
 */
#include "core/LearningInputs.h"

#include "core/Terminal.h"

#include <string>

namespace koML {

void refuseCrossValidationCounts(std::uint64_t numberOfRuns, std::uint64_t numberOfPartitions) {
    // Zero runs would produce no folds at all.
    if (numberOfRuns == 0) koTerminal::refuse("Cross-validation needs at least one run (\"number-of-runs\" is 0).");
    if (numberOfPartitions < 2) {
        koTerminal::refuse("Cross-validation needs at least two partitions (\"number-of-partitions\" is " +
                           std::to_string(numberOfPartitions) + ").");
    }
}

// Applies the count refusals first, then compares the partition count with the output column's row
// count.
void checkCrossValidationInput(const tCrossValidationInput& input) {
    refuseCrossValidationCounts(input.numberOfRuns, input.numberOfPartitions);
    const std::uint64_t rows = input.features->output->data.rowCount();
    // Each partition needs at least one row, so for example 3 rows and 4 partitions ends the
    // program.
    if (input.numberOfPartitions > rows) {
        koTerminal::exitProgram("Cross-validation cannot cut " + std::to_string(rows) + " rows into " +
                                std::to_string(input.numberOfPartitions) + " partitions.");
    }
}

} // namespace koML
