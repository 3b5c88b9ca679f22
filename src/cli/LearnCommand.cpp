#include <filesystem>
#include <optional>

#include "cli/HandlerFrame.h"
#include "cli/Handlers.h"
#include "learning/LearnDriver.h"

namespace koTerminal {

// Learns from a settings file with the report on, saving the model only when "-o" was given.
void learnCommand(const tCommandLineOptions& options) {
    runHandler([&options] {
        const std::filesystem::path settingsFile(options.settingsFile);
        std::optional<std::filesystem::path> modelFolder;
        if (options.modelFolderGiven()) modelFolder = std::filesystem::path(options.modelFolder);
        koML::learnFromSettings(settingsFile, modelFolder, !options.noAuc, true);
    });
}

} // namespace koTerminal
