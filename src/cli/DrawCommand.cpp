#include <filesystem>

#include "cli/DataStatsDisplay.h"
#include "cli/HandlerFrame.h"
#include "cli/Handlers.h"

namespace koTerminal {

// The one handler without time stamps: the charts are drawn column by column and a stamp
// would shift every line.
void drawCommand(const tCommandLineOptions& options) {
    runHandler([&] { drawDataStats(std::filesystem::path(options.dataStatsFile)); }, false);
}

} // namespace koTerminal
