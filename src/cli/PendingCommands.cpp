// Subcommands whose drivers have not been built yet. Each handler moves to its own
// <Name>Command.cpp when its driver lands, and its line here goes.
#include <string>

#include "cli/HandlerFrame.h"
#include "cli/Handlers.h"

namespace koTerminal {

namespace {
[[noreturn]] void notAvailable(const char* name) {
    exitProgram(std::string("The subcommand ") + name + " is not available in this build.");
}
} // namespace

void predictCommand(const tCommandLineOptions&) { notAvailable("predict"); }
void verifyCommand(const tCommandLineOptions&) { notAvailable("verify"); }

} // namespace koTerminal
