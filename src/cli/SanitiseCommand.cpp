/*
 * Turns the sanitise options into paths and two integer strategy codes, then calls
 * sanitiseDataFiles inside the handler frame. Each strategy text is looked up in a fixed list, and
 * its index becomes the code.
 */
#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

#include "cli/HandlerFrame.h"
#include "cli/Handlers.h"
#include "core/Terminal.h"
#include "prep/SimpleCSVSanitiser.h"

namespace koTerminal {

namespace {

// The option text's position in the list is its strategy code.
template <std::size_t N>
int strategyCode(const std::string& text, const std::array<std::string_view, N>& texts, const char* unknown) {
    // A linear, exact, case-sensitive match: "median" in numericalTexts returns 2.
    for (std::size_t code = 0; code < N; ++code)
        if (text == texts[code])
            return static_cast<int>(code);
    // Reached only when no entry matches, so the unknown text ends the program with the given
    // message.
    exitProgram(unknown);
}

// The order of these entries fixes the codes sent to sanitiseDataFiles, so reordering one changes
// its meaning; "remove" is 0 in both lists.
constexpr std::array<std::string_view, 4> nominalTexts{"remove", "most-common", "least-common", "new"};
constexpr std::array<std::string_view, 5> numericalTexts{"remove", "mean", "median", "new-above-max", "new-under-min"};

} // namespace

void sanitiseCommand(const tCommandLineOptions& options) {
    runHandler([&] {
        const std::filesystem::path settings(options.metadataSettings);
        const std::filesystem::path stats(options.featureStatsFile);
        const std::filesystem::path metadata(options.metadataFile);
        const std::vector<std::filesystem::path> dataFiles(options.dataFiles.begin(), options.dataFiles.end());
        const int nominal = strategyCode(options.nominalStrategy, nominalTexts, "Unknown nonimal recovery strategy.");
        const int numerical = strategyCode(options.numericalStrategy, numericalTexts, "Unknown numerical recovery strategy.");
        sanitiseDataFiles(settings, stats, metadata, dataFiles, nominal, numerical);
    });
}

} // namespace koTerminal
