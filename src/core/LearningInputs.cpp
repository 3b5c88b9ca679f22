#include "core/LearningInputs.h"

#include "core/Terminal.h"

#include <string>

namespace koML {

void checkCrossValidationInput(const tCrossValidationInput& input) {
    if (input.numberOfRuns == 0) {
        koTerminal::exitProgram(std::string("Cross-validation needs at least one run (\"number-of-runs\" is 0)."));
    }
    if (input.numberOfPartitions < 2) {
        koTerminal::exitProgram("Cross-validation needs at least two partitions (\"number-of-partitions\" is " +
                                std::to_string(input.numberOfPartitions) + ").");
    }
    const std::uint64_t rows = input.features->output->data.rowCount();
    if (input.numberOfPartitions > rows) {
        koTerminal::exitProgram("Cross-validation cannot cut " + std::to_string(rows) + " rows into " +
                                std::to_string(input.numberOfPartitions) + " partitions.");
    }
}

} // namespace koML
