/*
 * Runs gen-all: it picks the validation mode, then passes the data files as paths, with the
 * generated folder and the no-header flag, to generateAll inside runHandler.
 */
#include <filesystem>
#include <vector>

#include "cli/GenSettingsCommand.h"
#include "cli/HandlerFrame.h"
#include "cli/Handlers.h"
#include "prep/GenerateAll.h"

namespace koTerminal {

void genAllCommand(const tCommandLineOptions& options) {
    runHandler([&] {
        const int mode = validationMode(options);
        std::vector<std::filesystem::path> dataFiles(options.dataFiles.begin(), options.dataFiles.end());
        generateAll(dataFiles, mode, options.generatedFolder, options.noHeader);
    });
}

} // namespace koTerminal
