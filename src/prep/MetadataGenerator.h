#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/Json.h"
#include "prep/AttributeAggregator.h"

namespace koPrep {

struct tMetadataGeneratorInput {
    rapidjson::Document metadataSettings;                // the loaded metadata-settings file
    const std::vector<std::filesystem::path>& dataFiles; // all with a header line, one layout
};

struct tMetadataGeneratorOutput {
    rapidjson::Document featureStatistics; // an array, one entry per kept column
    rapidjson::Document metadata;          // "attributes" and "features"
    std::vector<bool> fileIsClean;         // per data file: needs no sanitising
};

// A data file open for reading after its header line, its path (for messages) and the number of
// cells of its header.
struct tOpenDataFile {
    std::ifstream stream;
    const std::filesystem::path* path;
    std::size_t headerCells;
};

// Reads every data file once, in parallel (one task per file, N at a time), through one
// aggregator per column, and builds the metadata and feature-statistics documents.
template <unsigned N>
class MetadataGenerator {
public:
    tMetadataGeneratorOutput exec(tMetadataGeneratorInput input) const;

    // Reads the rows of one file after its header line; true when the file is clean (no
    // blank line, no carriage return or double quote in any cell). A line with fewer cells than
    // there are columns counts a missing value in each column it does not reach. Ends the program
    // when a line is not UTF-8 (refuseInvalidUtf8) or has more cells than the file's header, not
    // all empty (refuseTooManyCells).
    static bool readRows(tOpenDataFile file, const std::vector<std::unique_ptr<IAttributeAggregator>>& aggregators);
};

extern template class MetadataGenerator<16u>;

} // namespace koPrep

// The gen-metadata driver: writes the metadata file at `outputFile` and "feature-stats.json"
// beside it, and names the data files that need to be sanitised.
void generateMetadata(const std::filesystem::path& metadataSettingsFile,
                      const std::vector<std::filesystem::path>& dataFiles, const std::filesystem::path& outputFile);
