/*
 * Reads a feature-statistics JSON file and prints each feature as a twelve-row text chart, rows 11
 * down to the axis row 0, with a seven-character label column, followed by summary lines.
 * drawDataStats sends each feature to the numerical or nominal drawer by its "type" text. Both
 * drawers turn values into bar levels with the same formula as toBarLevel, print the rows from the
 * top down, and fill a row when a level exceeds the row number. rowLabel picks the label rows from
 * the chart's min, max and mean. A value outside [min, max] ends the program through exitProgram.
 */
#include "cli/DataStatsDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <vector>

#include "core/Json.h"
#include "core/JsonFile.h"
#include "core/Numbers.h"
#include "core/RunningStatistics.h"
#include "core/Terminal.h"

namespace koTerminal {

namespace json = koML::json;
using koML::saturatedFloat;

namespace {

// The top chart row; rows run from here down to 0, the axis.
constexpr int kTopRow = 11;
// Rows 10 and 9 always carry "max" and the maximum's short number, whatever the data.
constexpr std::uint64_t kMaxLabelRow = 10;
constexpr std::uint64_t kMaxNumberRow = 9;
// Rows of the numerical chart: its levels run from 2 at the minimum to 10 at the maximum.
constexpr std::uint64_t kNumericalMinLabelRow = 2;
// Offset 1 makes toBarLevel compute 8 * (v - min) / (max - min) + 2, the same formula as the
// numerical bars, so the mean label lines up with them.
constexpr std::int64_t kNumericalOffset = 1;
// Only the first 15 distribution entries become bars; each bar takes five characters.
constexpr std::size_t kMostBars = 15;
constexpr std::size_t kAxisWidth = 53;
constexpr const char* kNominalLead = "       ";
constexpr const char* kScaleLead = "        ";

void writeLine(const std::string& line) {
    std::cout << line << std::endl;
}

void checkInRange(float value, float min, float max) {
    if (value > max || value < min) {
        exitProgram("The value " + koML::formatFigure(value) + " is out of range!");
    }
}

// A computed level as an unsigned row count. A level that is no number (min equal to max gives
// 0 / 0) or too large for the integer fills every row instead of being converted.
std::uint64_t truncateLevel(float level) {
    // This constant is 2^64 as a float; converting a level at or above it to uint64_t would not
    // fit.
    if (std::isnan(level) || level >= 18446744073709551616.0f) return kLevelAboveEveryRow;
    // Levels at or below zero, including -0, give an empty bar.
    if (level <= 0.0f) return 0;
    return static_cast<std::uint64_t>(level);
}

// The rows of a chart that carry the maximum, minimum and mean labels.
struct tChartLabels {
    float min;
    float max;
    std::uint64_t minLabelRow;
    std::uint64_t meanLevel;
};

// The order of tests decides collisions. The max rows win first, then the min rows, then mean.
// With two nominal values, for example, the offset is 5, so "min" goes on row 6 and the min number
// on row 5. A mean at the minimum has level 6, which points at row 5, so its label is hidden.
// kLevelAboveEveryRow never matches row + 1, so it gives no mean label.
std::string rowLabel(std::uint64_t row, const tChartLabels& labels) {
    if (row == kMaxLabelRow) return "max   |";
    if (row == kMaxNumberRow) return toShortNumber(labels.max) + " |";
    if (row == labels.minLabelRow) return "min   |";
    if (row + 1 == labels.minLabelRow) return toShortNumber(labels.min) + " |";
    if (row + 1 == labels.meanLevel) return "mean  |";
    return "      |";
}

// Writes texts downwards, one byte per line, each text in a column five characters after the
// previous one; the last line, made of blanks only, follows the longest text's last byte.
void writeDownwards(const std::string& lead, const std::vector<std::string>& texts) {
    if (texts.empty()) return;
    std::size_t longest = 0;
    for (const std::string& text : texts) longest = std::max(longest, text.size());
    // Runs to longest inclusive, which adds the final all-blank line.
    for (std::size_t j = 0; j <= longest; ++j) {
        std::string line = lead;
        for (const std::string& text : texts) {
            line += "    ";
            line += j < text.size() ? text[j] : ' ';
        }
        writeLine(line);
    }
}

// Two blank lines separate each feature from the one before it.
void writeHeading(const rapidjson::Value& feature, const std::string& file) {
    std::cout << "\n\nFeature: " << escapeControl(json::stringMember(feature, "attribute-name", file))
              << std::endl;
    writeLine("Type: " + escapeControl(json::stringMember(feature, "type", file)));
    writeLine("");
}

void writeMissingValues(const rapidjson::Value& feature, const std::string& file) {
    writeLine("Number of missing values: " +
              std::to_string(json::uint64Member(feature, "number-of-missing-values", file)));
}

float numberIn(const rapidjson::Value& object, const char* name, const std::string& file) {
    return saturatedFloat(json::numberMember(object, name, file));
}

// Fewer values leave room for taller bars: the bars start higher above the axis.
std::int64_t nominalOffset(std::size_t valueCount) {
    // For example, 3 values give offset 4: the least common value reaches level 5 and the most
    // common reaches 10.
    if (valueCount <= 2) return 5;
    if (valueCount <= 4) return 4;
    if (valueCount <= 7) return 3;
    return 2;
}

void drawNominalFeature(const rapidjson::Value& feature, const std::string& file) {
    writeHeading(feature, file);
    const rapidjson::Value& stats = json::objectMember(feature, "stats", file);
    const rapidjson::Value& least = json::objectMember(stats, "least-common-value", file);
    const rapidjson::Value& most = json::objectMember(stats, "most-common-value", file);
    // The least and most common occurrences are the chart's bounds; any bar or mean outside them
    // ends the program in toBarLevel.
    const float min = numberIn(least, "occurrence", file);
    const float max = numberIn(most, "occurrence", file);
    const float mean = numberIn(stats, "mean-count", file);
    const rapidjson::Value& distribution = json::arrayMember(feature, "distribution", file);
    // The offset counts every distribution entry, including those beyond the 15 drawn.
    const std::int64_t offset = nominalOffset(distribution.Size());

    std::vector<std::string> names;
    std::vector<std::uint64_t> levels;
    const std::size_t bars = std::min<std::size_t>(distribution.Size(), kMostBars);
    for (std::size_t k = 0; k < bars; ++k) {
        const rapidjson::Value& entry =
            json::asObject(distribution[static_cast<rapidjson::SizeType>(k)], "distribution", file);
        names.push_back(escapeControl(json::stringMember(entry, "value", file)));
        levels.push_back(toBarLevel(offset, min, max, numberIn(entry, "occurrence", file)));
    }
    // The min label goes at level offset + 1, where a bar at the minimum ends, and its number goes
    // one row below.
    const tChartLabels labels{min, max, static_cast<std::uint64_t>(offset + 1), toBarLevel(offset, min, max, mean)};

    for (int row = kTopRow; row >= 0; --row) {
        std::string text;
        if (row == 0) {
            // The axis has five dashes per bar plus one closing dash.
            for (std::size_t k = 0; k < levels.size(); ++k) text += "-----";
            text += "-";
        } else {
            for (std::uint64_t level : levels) {
                // After the seven-character label, each bar's second '|' falls in column 11, 16
                // and so on. These are the columns where writeDownwards prints the names, after
                // its 7-space lead and 4 spaces.
                text += "   ";
                // A level of 6, for example, fills rows 1 to 5.
                text += level > static_cast<std::uint64_t>(row) ? "||" : "  ";
            }
            text += " ";
        }
        writeLine(rowLabel(static_cast<std::uint64_t>(row), labels) + text);
    }
    writeDownwards(kNominalLead, names);
    writeLine("");
    writeLine("Least common value: " + escapeControl(json::stringMember(least, "value", file)) +
              ", occurrence: " + koML::figureText(min));
    writeLine("Most common value: " + escapeControl(json::stringMember(most, "value", file)) +
              ", occurrence: " + koML::figureText(max));
    writeLine("Average occurence: " + koML::figureText(mean));
    writeMissingValues(feature, file);
}

// Row 0 is a 53-dash axis. Row 1 opens with '.' and every other row with a space. Each level adds
// '.' where it exceeds the row, and a closing '.' is added on every row but the top.
std::string numericalRow(int row, const std::vector<std::uint64_t>& levels) {
    if (row == 0) return std::string(kAxisWidth, '-');
    std::string text = row == 1 ? "." : " ";
    for (std::uint64_t level : levels) text += level > static_cast<std::uint64_t>(row) ? "." : " ";
    text += row == kTopRow ? " " : ".";
    text += " ";
    return text;
}

// The tenths 0.1 to 1.0 under the chart, counted up in single precision.
std::vector<std::string> scaleTexts() {
    std::vector<std::string> texts;
    float tenth = 0.1f;
    for (int k = 0; k < 10; ++k) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(tenth));
        texts.emplace_back(text);
        // Each step adds 0.1 in double and rounds back to float, so the tenths carry float
        // rounding; "%.1f" prints each to one decimal.
        tenth = static_cast<float>(0.1 + static_cast<double>(tenth));
    }
    return texts;
}

} // namespace

void drawNumericalFeature(const rapidjson::Value& feature, const std::string& file) {
    writeHeading(feature, file);
    const rapidjson::Value& stats = json::objectMember(feature, "stats", file);
    const float min = numberIn(stats, "min", file);
    const float max = numberIn(stats, "max", file);
    const float mean = numberIn(stats, "mean", file);
    const float range = max - min;
    // When min equals max, this is 8 / 0 = infinity. Then (value - min) * scale is 0 * infinity,
    // NaN, and truncateLevel turns that into a full bar.
    const float scale = 8.0f / range;

    const rapidjson::Value& distribution = json::arrayMember(feature, "distribution", file);
    std::vector<std::uint64_t> levels;
    // Only the even-indexed distribution entries are plotted, one column each.
    for (rapidjson::SizeType k = 0; k < distribution.Size(); k += 2) {
        const float value = saturatedFloat(json::asNumber(distribution[k], "distribution", file));
        checkInRange(value, min, max);
        // For example, with min 0 and max 4, the value 1 gives 1 * 2 + 2 = 4.
        levels.push_back(truncateLevel((value - min) * scale + 2.0f));
    }
    const tChartLabels labels{min, max, kNumericalMinLabelRow, toBarLevel(kNumericalOffset, min, max, mean)};

    for (int row = kTopRow; row >= 0; --row) {
        writeLine(rowLabel(static_cast<std::uint64_t>(row), labels) + numericalRow(row, levels));
    }
    writeDownwards(kScaleLead, scaleTexts());
    writeLine("");
    // Nearest integers, halves away from zero, in single precision (the sign of -0 stays).
    writeLine("Min: " + koML::figureText(std::round(min)));
    writeLine("Max: " + koML::figureText(std::round(max)));
    writeLine("Average: " + koML::figureText(std::round(mean)));
    writeMissingValues(feature, file);
}

std::uint64_t toBarLevel(std::int64_t offset, float min, float max, float value) {
    checkInRange(value, min, max);
    // Offset 8 leaves a single step: a bar at min reaches level 9 and one at max reaches 10.
    if (offset < 1 || offset > 8) {
        exitProgram("Offset " + std::to_string(offset) + " should be in the range [1 ~ 8].");
    }
    // For example, offset 4, min 1, max 11 and value 6 give 5 * 5 / 10 + 5 = 7.5, which truncates
    // to 7.
    const float level = static_cast<float>(9 - offset) * (value - min) / (max - min) + static_cast<float>(offset + 1);
    return truncateLevel(level);
}

// For example, 12345 gives 12.345 and so "12K", padded to "  12K"; -5 gives "   -5".
std::string toShortNumber(float x) {
    std::string text = x < 0.0f ? "-" : "";
    const float a = std::fabs(x);
    // Each branch's product stays below 1000, so its integer part always fits.
    if (a < 1000.0f) {
        text += std::to_string(static_cast<std::uint64_t>(a));
    } else if (a < 1000000.0f) {
        text += std::to_string(static_cast<std::uint64_t>(a * 0.001f)) + "K";
    } else if (a < 1000000000.0f) {
        text += std::to_string(static_cast<std::uint64_t>(a * 0.000001f)) + "M";
    } else if (a < 1e12f) {
        text += std::to_string(static_cast<std::uint64_t>(a * 0.000000001f)) + "B";
    } else {
        text += "xxxx"; // also a NaN, which no comparison admits
    }
    // Left padding brings short texts to five characters; texts of five or more, such as "-999K",
    // stay as they are.
    if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
    return text;
}

void drawDataStats(const std::filesystem::path& file) {
    // draw prints no colour.
    const rapidjson::Document document = koML::loadNamingUnreadMembers(file, "feature-stats-schema.json", true);
    const std::string name = file.string();
    // The document's root must be an array of feature objects.
    const rapidjson::Value& features = json::asArray(document, "root", name);
    for (const rapidjson::Value& entry : features.GetArray()) {
        const rapidjson::Value& feature = json::asObject(entry, "feature", name);
        // Any type text other than "numerical" is drawn as a nominal feature.
        if (json::stringMember(feature, "type", name) == "numerical") {
            drawNumericalFeature(feature, name);
        } else {
            drawNominalFeature(feature, name);
        }
    }
}

} // namespace koTerminal
