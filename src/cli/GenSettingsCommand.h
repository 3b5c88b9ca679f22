#pragma once

#include "cli/CommandLine.h"

namespace koTerminal {

// The validation mode of gen-settings and gen-all: "tt" 0 (train-and-test), "cv" 1
// (cross-validation); without "-v,--validation", cross-validation for at most one data
// file. Any other text ends the program with "Unknown validation mode: " + the text.
int validationMode(const tCommandLineOptions& options);

} // namespace koTerminal
