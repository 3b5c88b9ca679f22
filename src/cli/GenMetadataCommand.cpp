/*
 * Runs gen-metadata inside runHandler: it turns the output, metadata settings and data file texts
 * of the options into paths and passes them to generateMetadata.
 */
#include <filesystem>
#include <vector>

#include "cli/HandlerFrame.h"
#include "cli/Handlers.h"
#include "prep/MetadataGenerator.h"

namespace koTerminal {

void genMetadataCommand(const tCommandLineOptions& options) {
    runHandler([&] {
        const std::filesystem::path output(options.metadataOutput);
        const std::filesystem::path settings(options.metadataSettings);
        const std::vector<std::filesystem::path> dataFiles(options.dataFiles.begin(), options.dataFiles.end());
        generateMetadata(settings, dataFiles, output);
    });
}

} // namespace koTerminal
