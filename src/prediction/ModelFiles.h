#pragma once

#include "core/DataType.h"
#include "core/Json.h"
#include "core/Metadata.h"

#include <filesystem>
#include <memory>
#include <string>

namespace koML {

// The two description files of a model folder, as the predict and verify drivers read them.
struct tModelFiles {
    std::unique_ptr<tMetadata> metadata; // "metadata.json"
    rapidjson::Document summary;         // "summary.json"
    std::string summaryFile;             // its path, for messages
    tDataTypeId outputType;              // the summary's "output-type"
};

// Reads "metadata.json" (validated) and "summary.json" of the folder and the summary's
// "output-type"; a text that names no data type ends the program with "Unknown DataColumn type.".
tModelFiles readModelFiles(const std::filesystem::path& modelFolder);

// The summary's "mode" text.
std::string modelMode(const tModelFiles& files);

} // namespace koML
