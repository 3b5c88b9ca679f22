#pragma once

#include <filesystem>
#include <vector>

// The gen-all driver: metadata settings, header copies of headerless data, metadata and
// feature statistics, cleaned copies when the data needs them, and the learn settings,
// the JSON files in `outputFolder`. Afterwards `dataFiles` names the data files the learn
// settings refer to.
void generateAll(std::vector<std::filesystem::path>& dataFiles, int validationMode,
                 const std::filesystem::path& outputFolder, bool noHeader);
