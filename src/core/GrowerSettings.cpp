#include "core/GrowerSettings.h"

#include "core/ForestMemory.h"
#include "core/Numbers.h"
#include "core/Terminal.h"

#include <algorithm>
#include <cmath>

namespace koML {

namespace {

// A count of rows derived from settings, with three significant digits.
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

// A proportion as written, and as the growers read it when that differs to the eye: 1e-300 is 0 in
// single precision.
std::string proportionText(double written) {
    const float read = saturatedFloat(written);
    std::string text = figureText(written);
    if (read == 0.0f && written != 0.0) text += " (0 in single precision)";
    return text;
}

// The rows a tree takes from the training rows at `proportion`: "no row", or on average how many
// of them (when they are known).
std::string takenRows(double written, std::optional<std::uint64_t> trainingRows) {
    const float proportion = saturatedFloat(written);
    if (!(proportion > 0.0f)) return written == 0.0 ? "no row (an absent member reads as 0)" : "no row";
    // A positive proportion takes no row only on average, of known training rows.
    const std::uint64_t rows = trainingRows.value_or(0);
    return "on average " + averageRowsText(drawnRows(static_cast<double>(rows), proportion)) + " of the " +
           countText(rows, "training row", "training rows");
}

// Whether a tree takes no row at `proportion`, or on average less than one of the training rows.
bool takesNoRow(float proportion, std::optional<std::uint64_t> trainingRows) {
    if (!(proportion > 0.0f)) return true;
    return trainingRows && drawnRows(static_cast<double>(*trainingRows), proportion) < 1.0;
}

// What each share of the rows or features is of, for the messages.
std::string_view shareOf(std::string_view name) {
    return name == "feature-proportion" ? "the input features" : "the rows";
}

} // namespace

double nonNegativeProportion(double written, const std::string& context, std::string_view name) {
    if (std::isnan(written))
        json::valueRefusal(context, name, "NaN",
                         "a share of " + std::string(shareOf(name)) + " must be a number. Give 0 or more");
    if (written < 0.0)
        json::valueRefusal(context, name, "negative (" + figureText(written) + ")",
                         "a share of " + std::string(shareOf(name)) + " cannot be below 0. Give 0 or more");
    return written;
}

void refuseTreelessForest(std::uint64_t numberOfTrees) {
    if (numberOfTrees > 0) return;
    json::valueRefusal(forestSettingsContext, "number-of-trees", "0",
                     "a forest without trees has nothing to predict with. Give 1 or more (an absent member reads as "
                     "0)");
}

void refuseForestBeyondMemory(std::uint64_t numberOfTrees, std::uint64_t leastTreeBytes, std::uint64_t usable) {
    if (forestCanFit(numberOfTrees, leastTreeBytes, usable)) return;
    // More trees than the usable bytes can hold: the product is at least the usable figure.
    const long double least = static_cast<long double>(numberOfTrees) * static_cast<long double>(leastTreeBytes);
    const std::uint64_t leastMebibytes = static_cast<std::uint64_t>(std::min(least / (1024.0L * 1024.0L), 1.8e19L));
    json::valueRefusal(forestSettingsContext, "number-of-trees", std::to_string(numberOfTrees),
                     "even trees of a single leaf would take " + std::to_string(leastMebibytes) +
                         " MiB, more than the " + mebibytesText(usable) + " of memory this process can use");
}

void refuseWeightlessLeaves(const std::string& forestType, const tWrittenForestProportions& written,
                            const tForestTraits& traits, std::optional<std::uint64_t> trainingRows) {
    const float sampling = saturatedFloat(written.sampling);
    const float outOfBag = saturatedFloat(written.outOfBag);
    const std::string forestName = forestText(forestType);
    if (traits.leafRows == tLeafRows::outOfBag) {
        // The trees may grow on no row (they are then one leaf); their leaves take their weights
        // from the out-of-bag share alone.
        if (!takesNoRow(outOfBag, trainingRows)) return;
        json::valueRefusal(forestSettingsContext, "oob-proportion", proportionText(written.outOfBag),
                         "each tree of " + forestName +
                             " takes the weights of its leaves from the rows of its out-of-bag share, and this share "
                             "would hold " + takenRows(written.outOfBag, trainingRows) +
                             ", so the leaves would have no weight. Give a share above 0 (1 or more takes every row)");
    }
    if (takesNoRow(sampling, trainingRows)) {
        json::valueRefusal(forestSettingsContext, "sampling-proportion", proportionText(written.sampling),
                         "each tree of " + forestName + " would draw " + takenRows(written.sampling, trainingRows) +
                             ", so the trees would have no row to grow on. Give a proportion above 0 (1 or more "
                             "keeps every row)");
    }
    if (traits.leafRows != tLeafRows::sampleOutsideOutOfBag) return;
    if (outOfBag >= 1.0f) {
        json::valueRefusal(forestSettingsContext, "oob-proportion", proportionText(written.outOfBag),
                         "each tree of " + forestName +
                             " grows on the rows outside its out-of-bag share, and this share leaves it none. Give a "
                             "share below 1");
    }
    // A forest samples the rows outside the out-of-bag share (at most all of them) or keeps each
    // row with the probability (1 - oob) * sampling; the larger of the two readings refuses no
    // setting under which a tree would get a row.
    const double rows = trainingRows ? static_cast<double>(*trainingRows) : 0.0;
    const double growing = rows * std::min(1.0, (1.0 - static_cast<double>(outOfBag)) * static_cast<double>(sampling));
    if (trainingRows && growing < 1.0) {
        koTerminal::refuse(memberText(forestSettingsContext, "oob-proportion") + " " +
                                proportionText(written.outOfBag) + " with \"sampling-proportion\" " +
                                proportionText(written.sampling) + " leaves each tree of " + forestName +
                                " on average " + averageRowsText(growing) + " of the " +
                                countText(*trainingRows, "training row", "training rows") +
                                " to grow on, so the trees would have no row to grow on. Give a smaller out-of-bag "
                                "share or a larger sampling proportion.");
    }
}

} // namespace koML
