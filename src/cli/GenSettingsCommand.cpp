/*
 * Chooses the validation mode shared by gen-settings and gen-all, and runs gen-settings, passing
 * the metadata file, data files, mode and output to generateSettings inside runHandler.
 */
#include "cli/GenSettingsCommand.h"

#include <filesystem>
#include <vector>

#include "cli/HandlerFrame.h"
#include "cli/Handlers.h"
#include "core/Terminal.h"
#include "prep/LearnSettings.h"

namespace koTerminal {

int validationMode(const tCommandLineOptions& options) {
    if (!options.validationGiven())
        return options.dataFiles.size() <= 1 ? 1 : 0;
    if (options.validation == "tt")
        return 0;
    if (options.validation == "cv")
        return 1;
    exitProgram("Unknown validation mode: " + escapeControl(options.validation));
}

void genSettingsCommand(const tCommandLineOptions& options) {
    runHandler([&] {
        // The mode is checked first, so an unknown validation text ends the program before
        // generateSettings runs.
        const int mode = validationMode(options);
        const std::filesystem::path output(options.settingsOutput);
        const std::filesystem::path metadata(options.metadataFile);
        const std::vector<std::filesystem::path> dataFiles(options.dataFiles.begin(), options.dataFiles.end());
        generateSettings(metadata, dataFiles, mode, output);
    });
}

} // namespace koTerminal
