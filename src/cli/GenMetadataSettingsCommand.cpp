/*
 * Runs gen-metadata-settings inside runHandler: it passes the data files as paths, with the output
 * and the no-header flag, to generateMetadataSettings.
 */
#include <filesystem>
#include <vector>

#include "cli/HandlerFrame.h"
#include "cli/Handlers.h"
#include "prep/MetadataSettingsGenerator.h"

namespace koTerminal {

void genMetadataSettingsCommand(const tCommandLineOptions& options) {
    runHandler([&] {
        const std::vector<std::filesystem::path> dataFiles(options.dataFiles.begin(), options.dataFiles.end());
        generateMetadataSettings(dataFiles, options.metadataSettingsOutput, options.noHeader);
    });
}

} // namespace koTerminal
