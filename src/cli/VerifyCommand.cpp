#include <filesystem>

#include "cli/HandlerFrame.h"
#include "cli/Handlers.h"
#include "prediction/VerifyDriver.h"

namespace koTerminal {

// Turns the classification forest of a model folder into rule sets and reports their counts.
void verifyCommand(const tCommandLineOptions& options) {
    runHandler([&options] { koML::verifyModel(std::filesystem::path(options.predictionModel)); });
}

} // namespace koTerminal
