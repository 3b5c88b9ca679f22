#pragma once

#include "cli/CommandLine.h"

namespace koTerminal {

// One handler per subcommand, each in its own <Name>Command.cpp. A handler maps option
// values to paths and codes and calls its driver inside the handler frame.
void genMetadataSettingsCommand(const tCommandLineOptions& options);
void genMetadataCommand(const tCommandLineOptions& options);
void genSettingsCommand(const tCommandLineOptions& options);
void genAllCommand(const tCommandLineOptions& options);
void sanitiseCommand(const tCommandLineOptions& options);
void drawCommand(const tCommandLineOptions& options);
void learnCommand(const tCommandLineOptions& options);
void predictCommand(const tCommandLineOptions& options);
void genGridsearchSettingsCommand(const tCommandLineOptions& options);
void gridsearchCommand(const tCommandLineOptions& options);
void verifyCommand(const tCommandLineOptions& options);

} // namespace koTerminal
