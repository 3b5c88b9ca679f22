/*
 * Loads a model folder's metadata and summary, then turns the summary's "output-type" name into a
 * data type id.
 */
#include "prediction/ModelFiles.h"

#include "core/Terminal.h"
#include "store/common/ModelFolder.h"

#include <optional>

namespace koML {

tModelFiles readModelFiles(const std::filesystem::path& modelFolder) {
    tModelFiles files;
    files.metadata = readMetadata(modelFolderFile(modelFolder, metadataFileName));
    const std::filesystem::path summaryPath = modelFolder / summaryFileName;
    files.summary = loadModelSummary(modelFolder);
    files.summaryFile = summaryPath.string();
    const std::optional<tDataTypeId> type = findDataType(json::stringMember(files.summary, "output-type", files.summaryFile));
    // An unrecognised type name ends the program.
    if (!type) koTerminal::exitProgram(std::string("Unknown DataColumn type."));
    files.outputType = *type;
    return files;
}

// Reads "mode" from the summary already loaded, not from the file again.
std::string modelMode(const tModelFiles& files) { return json::stringMember(files.summary, "mode", files.summaryFile); }

} // namespace koML
