#include <exception>

#include "cli/Banner.h"
#include "cli/CommandLine.h"
#include "cli/HandlerFrame.h"
#include "core/Interrupts.h"
#include "core/Startup.h"
#include "families/Families.h"

int main(int argc, char** argv) {
    // Before any other thread exists, so that every thread leaves the interrupts to one waiter.
    Basics::removeTemporariesOnInterrupt();
    Basics::ProcessSetup setup;
    koML::registerFamilies();
    try {
        koTerminal::printBanner();
        return koTerminal::runCommandLine(argc, argv);
    } catch (...) {
        koTerminal::reportUnexpectedException(std::current_exception());
    }
}
