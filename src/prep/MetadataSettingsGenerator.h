#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/Json.h"

namespace koPrep {

// The twelve missing-value place-holders written into every metadata-settings file.
const std::vector<std::string>& defaultPlaceHolders();

struct tMetadataSettingsGeneratorInput {
    const std::vector<std::filesystem::path>& dataFiles; // at least one
    bool noHeader;                                       // the first line is data
};

// Probes the first data file to tell numerical from nominal columns and returns the
// metadata-settings document. For headerless data it first writes a header copy of every
// data file (see headerCopyPath). N is the concurrency of the header copies.
template <unsigned N>
class MetadataSettingsGenerator {
public:
    rapidjson::Document exec(tMetadataSettingsGeneratorInput input) const;

    // Writes the header copy of one data file and returns its path. The confirmation lines
    // are printed after all copies are done, so lines of concurrent copies never mix.
    static std::filesystem::path writeHeaderCopy(const std::vector<std::string>& names, std::filesystem::path dataFile);
};

extern template class MetadataSettingsGenerator<16u>;

} // namespace koPrep

// The gen-metadata-settings driver.
void generateMetadataSettings(const std::vector<std::filesystem::path>& dataFiles,
                              const std::filesystem::path& outputFile, bool noHeader);
