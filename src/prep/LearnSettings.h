#pragma once

#include <filesystem>
#include <vector>

// Validation mode of the settings writers: 1 cross-validation ("CV"), any other value
// train-and-test ("TT").
struct tMainSettingsInput {
    const int& validationMode;
    const std::filesystem::path& metadataFile;
    const std::vector<std::filesystem::path>& dataFiles;
    const std::filesystem::path& outputFile;
};

// Writes the learn settings file with default learner settings: classification when the
// metadata's last attribute is nominal, regression otherwise. Paths in the file are
// relative to the file's own folder.
void writeMainSettings(tMainSettingsInput input);

// The gen-settings driver.
void generateSettings(const std::filesystem::path& metadataFile, const std::vector<std::filesystem::path>& dataFiles,
                      int validationMode, const std::filesystem::path& outputFile);
