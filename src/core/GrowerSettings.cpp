#include "core/GrowerSettings.h"

#include "core/ForestMemory.h"
#include "core/Terminal.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace koML {

namespace {

// A figure as the messages show it: a setting with six significant digits, as a stream writes it
// by default (a float read from 0.7 shows as 0.7); a count of rows derived from settings with three.
std::string figureText(double value, int digits = 6) {
    std::ostringstream text;
    text << std::setprecision(digits) << value;
    return text.str();
}

std::string averageRowsText(double rows) { return figureText(rows, 3); }

std::string countText(std::uint64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string memberText(const std::string& context, std::string_view name) {
    return context + ": member \"" + std::string(name) + "\"";
}

std::string forestText(const std::string& forestType) { return "\"" + koTerminal::escapeControl(forestType) + "\""; }

// The rows a tree draws on average from `rows`: every row at a proportion of 1 or more.
double drawnRows(double rows, float proportion) { return rows * std::min(1.0, static_cast<double>(proportion)); }

} // namespace

void refuseFeaturelessTrees(const tFeatureProportionSetting& written, float proportion, std::uint64_t featureCount) {
    // The tree growers search ceil(F * proportion) features at each node, in single precision.
    if (std::ceil(static_cast<float>(featureCount) * proportion) >= 1.0f) return;
    const std::string value =
        written.name ? " (\"" + std::string(proportionNameText(*written.name)) + "\" gives " + figureText(proportion) + ")"
                     : "";
    koTerminal::exitProgram(memberText(treeSettingsContext, "feature-proportion") + value +
                            " leaves the trees no feature to split on: it selects none of the " +
                            countText(featureCount, "input feature", "input features") +
                            " at a node. Give a proportion above 0 (1 selects every feature).");
}

void refuseForestBeyondMemory(std::uint64_t numberOfTrees, std::uint64_t leastTreeBytes, std::uint64_t usable) {
    if (forestCanFit(numberOfTrees, leastTreeBytes, usable)) return;
    // More trees than the usable bytes can hold: the product is at least the usable figure.
    const long double least = static_cast<long double>(numberOfTrees) * static_cast<long double>(leastTreeBytes);
    const std::uint64_t leastMebibytes = static_cast<std::uint64_t>(std::min(least / (1024.0L * 1024.0L), 1.8e19L));
    koTerminal::exitProgram(memberText(forestSettingsContext, "number-of-trees") + " is " +
                            std::to_string(numberOfTrees) + ": even trees of a single leaf would take " +
                            std::to_string(leastMebibytes) + " MiB, more than the " + mebibytesText(usable) +
                            " of memory this process can use.");
}

void refuseRowlessTrees(const std::string& forestType, const tForestSettings& forest, const tForestTraits& traits,
                        std::optional<std::uint64_t> trainingRows) {
    const float sampling = forest.samplingProportion;
    const std::string forestName = forestText(forestType);
    const double rows = trainingRows ? static_cast<double>(*trainingRows) : 0.0;
    const std::string ofRows = trainingRows ? " of the " + countText(*trainingRows, "training row", "training rows") : "";
    if (!(sampling > 0.0f) || (trainingRows && drawnRows(rows, sampling) < 1.0)) {
        const std::string drawn = sampling > 0.0f ? "on average " + averageRowsText(drawnRows(rows, sampling)) + ofRows
                                                  : "no row (an absent member reads as 0)";
        koTerminal::exitProgram(memberText(forestSettingsContext, "sampling-proportion") + " is " +
                                figureText(sampling) + ": each tree of " + forestName + " would draw " + drawn +
                                ", so the trees would have no row to grow on. Give a proportion above 0 (1 or more "
                                "keeps every row).");
    }
    if (!traits.growsOutsideOutOfBag) return;
    const float outOfBag = forest.oobProportion;
    if (outOfBag >= 1.0f) {
        koTerminal::exitProgram(memberText(forestSettingsContext, "oob-proportion") + " is " + figureText(outOfBag) +
                                ": each tree of " + forestName +
                                " grows on the rows outside its out-of-bag share, and this share leaves it none. "
                                "Give a share below 1.");
    }
    // A forest samples the rows outside the out-of-bag share (at most all of them) or keeps each
    // row with the probability (1 - oob) * sampling; the larger of the two readings refuses no
    // setting under which a tree would get a row.
    const double growing = rows * std::min(1.0, (1.0 - static_cast<double>(outOfBag)) * static_cast<double>(sampling));
    if (trainingRows && growing < 1.0) {
        koTerminal::exitProgram(memberText(forestSettingsContext, "oob-proportion") + " " + figureText(outOfBag) +
                                " with \"sampling-proportion\" " + figureText(sampling) + " leaves each tree of " +
                                forestName + " on average " + averageRowsText(growing) + ofRows +
                                " to grow on, so the trees would have no row to grow on. Give a smaller out-of-bag "
                                "share or a larger sampling proportion.");
    }
}

} // namespace koML
