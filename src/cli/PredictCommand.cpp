#include <filesystem>

#include "cli/HandlerFrame.h"
#include "cli/Handlers.h"
#include "prediction/PredictDriver.h"

namespace koTerminal {

// Predicts the rows of a data file with a saved model, with explanations under "-e".
void predictCommand(const tCommandLineOptions& options) {
    runHandler([&options] {
        koML::predictDataFile(std::filesystem::path(options.predictionModel), std::filesystem::path(options.dataFile),
                              std::filesystem::path(options.predictionsOutput), options.explain);
    });
}

} // namespace koTerminal
