#include <filesystem>

#include "cli/HandlerFrame.h"
#include "cli/Handlers.h"
#include "core/Terminal.h"
#include "prep/GridSearchSettings.h"

namespace koTerminal {

void genGridsearchSettingsCommand(const tCommandLineOptions& options) {
    // The mode is checked before the time stamps are installed: its error has none.
    int mode = 0;
    runHandler(
        [&] {
            if (!options.modeGiven() || options.mode == "c")
                mode = 0;
            else if (options.mode == "r")
                mode = 1;
            else
                exitProgram("Unknown learning mode: " + escapeControl(options.mode));
        },
        false);
    runHandler([&] { generateGridSearchSettings(mode, options.gridSearchSettingsOutput); });
}

} // namespace koTerminal
