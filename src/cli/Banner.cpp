/*
 * Prints the start-up banner to standard output: the art lines, the version from TOVAN_VERSION,
 * then a concurrency line.
 */
#include "cli/Banner.h"

#include <iostream>
#include <thread>

#include "core/Startup.h"
#include "core/Terminal.h"

namespace koTerminal {

namespace {

constexpr const char* productArt[] = {
    R"( _____)",
    R"(|_   _|  ___  __   __  __ _   _ __)",
    R"(  | |   / _ \ \ \ / / / _` | | '_ \)",
    R"(  | |  | (_) | \ V / | (_| | | | | |)",
    R"(  |_|   \___/   \_/   \__,_| |_| |_|)",
};

void printConcurrencyReport() {
    const unsigned hardware = std::thread::hardware_concurrency();
    // Equal counts give one blue line; any mismatch gives three red lines. hardware_concurrency
    // returns 0 when the count is unknown, which shows as a mismatch unless maxConcurrency is 0
    // too.
    if (hardware == Basics::maxConcurrency) {
        std::cout << "-> Maximum concurrency: " << colourBlue << Basics::maxConcurrency << colourReset
                  << std::endl;
        return;
    }
    std::cout << colourRed << "WARNING: Executable and hardware maximum concurrency do not match:"
              << colourReset << std::endl;
    std::cout << colourRed << "-------> Executable maximum concurrency (MAX_CONCURRENCY): "
              << Basics::maxConcurrency << colourReset << std::endl;
    std::cout << colourRed << "-------> Hardware maximum concurrency: " << hardware << colourReset
              << std::endl;
}

} // namespace

// A blank line follows the art and another ends the banner.
void printBanner() {
    for (const char* line : productArt) {
        std::cout << line << std::endl;
    }
    std::cout << std::endl;
    std::cout << "Tovan " << colourBlue << TOVAN_VERSION << colourReset << std::endl;
    printConcurrencyReport();
    std::cout << std::endl;
}

} // namespace koTerminal
