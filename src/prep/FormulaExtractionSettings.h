#pragma once

#include <filesystem>

// Writes the formula-extraction settings: for trees, branches and nodes the selection
// method "best" with the proportions 0.1, 0.2 and 1.0.
void generateFormulaExtractionSettings(const std::filesystem::path& outputFile);
