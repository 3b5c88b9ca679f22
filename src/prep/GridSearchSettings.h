#pragma once

#include <filesystem>

// Writes the default grid-search settings: the classification grid for learning mode 0,
// the regression grid for any other mode.
void generateGridSearchSettings(int learningMode, const std::filesystem::path& outputFile);
