/*
 * Tests for the terminal display of feature statistics. draw writes a JSON array of feature
 * records into a scratch file, runs drawDataStats with standard output captured and any program
 * exit caught, and returns the printed lines with the exit message. nominalFeature and
 * numericalFeature build records in the shape the display reads, and chartRows cuts out the twelve
 * chart lines of one feature. The tests cover short numbers, bar levels, chart layout for edge
 * cases of counts and spread, and exits on out-of-range values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/DataStatsDisplay.h"
#include "support/CaptureStdout.h"
#include "support/ExitTest.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

using tovanTest::CaptureStdout;

// std::getline drops the empty piece after a final newline, so "a\n" gives one line and "" gives
// none.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct tDrawn {
    std::vector<std::string> lines;
    std::string exitMessage; // empty when the display returned
};

tDrawn draw(const std::string& json) {
    tovanTest::TempFolder folder;
    const fs::path file = folder / "feature-stats.json";
    tovanTest::writeFile(file, json);
    CaptureStdout capture;
    tovanTest::tExitOutcome outcome = tovanTest::runCatchingExit([&] { koTerminal::drawDataStats(file); });
    return {splitLines(capture.text()), outcome.exited ? outcome.message.value_or("<none>") : ""};
}

// The least and most common occurrences become the chart's min and max. Values are named "v0",
// "v1" and on, so name length grows from the eleventh value. Missing values are fixed at 4, and
// std::to_string writes the mean with six decimals.
std::string nominalFeature(const std::string& name, const std::string& type, int least, int most, double mean,
                           const std::vector<int>& counts) {
    std::string distribution;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        if (k > 0) distribution += ",";
        distribution += R"({"value": "v)" + std::to_string(k) + R"(", "occurrence": )" + std::to_string(counts[k]) + "}";
    }
    return R"({"attribute-name": ")" + name + R"(", "type": ")" + type +
           R"(", "number-of-missing-values": 4, "stats": {"least-common-value": {"value": "a", "occurrence": )" +
           std::to_string(least) + R"(}, "most-common-value": {"value": "b", "occurrence": )" + std::to_string(most) +
           R"(}, "mean-count": )" + std::to_string(mean) + R"(}, "distribution": [)" + distribution + "]}";
}

// Figures are written with the default stream format, so 5 becomes "5" and 2.5 becomes "2.5". The
// record's name and type are always "x" and "numerical".
std::string numericalFeature(double min, double max, double mean, const std::vector<double>& quantiles) {
    std::string distribution;
    for (std::size_t k = 0; k < quantiles.size(); ++k) {
        if (k > 0) distribution += ",";
        std::ostringstream number;
        number << quantiles[k];
        distribution += number.str();
    }
    std::ostringstream stats;
    stats << R"({"min": )" << min << R"(, "max": )" << max << R"(, "mean": )" << mean << "}";
    return R"({"attribute-name": "x", "type": "numerical", "number-of-missing-values": 0, "stats": )" + stats.str() +
           R"(, "distribution": [)" + distribution + "]}";
}

// Chart rows of one feature: the twelve lines after the five heading lines.
std::vector<std::string> chartRows(const std::vector<std::string>& lines) {
    // The caller must have at least 17 lines, which is why every caller first asserts that the
    // display returned.
    return std::vector<std::string>(lines.begin() + 5, lines.begin() + 17);
}

} // namespace

// The worked nominal (answer: yes 3, no 1) and numerical (quantiles 1 to 99 between 0 and 100)
// displays, to the character.
TEST(DataStatsDisplay, DrawsTheWorkedExamplesExactly) {
    // TOVAN_SOURCE_DIR is a compile-time macro that points the test at the fixture folder in the
    // source tree.
    const fs::path fixture = fs::path(TOVAN_SOURCE_DIR) / "tests/commands/fixtures/draw";
    CaptureStdout capture;
    koTerminal::drawDataStats(fixture / "feature-stats.json");
    EXPECT_EQ(capture.text(), tovanTest::readFile(fixture / "expected-display.txt"));
}

TEST(DataStatsDisplay, ShortNumbers) {
    // Each text is five characters wide and right-aligned. Thousands, millions and billions are
    // cut, not rounded (999.9 gives 999 and 1500 gives 1K). From 1e12 the number shows as "xxxx".
    // Negative values keep their sign, so -0.5 gives "-0", while -0.0 gives "0".
    const std::pair<float, const char*> cases[] = {
        {0.0f, "    0"},      {999.0f, "  999"},    {999.9f, "  999"},   {1000.0f, "   1K"},
        {1500.0f, "   1K"},   {12345.0f, "  12K"},  {999999.0f, " 999K"}, {2.5e6f, "   2M"},
        {3e9f, "   3B"},      {1e12f, " xxxx"},     {-1234.0f, "  -1K"},  {-0.5f, "   -0"},
        {-0.0f, "    0"},     {-5e12f, "-xxxx"},
    };
    for (const auto& [x, text] : cases) EXPECT_EQ(koTerminal::toShortNumber(x), text) << x;
}

TEST(DataStatsDisplay, BarLevels) {
    // The arguments are offset, minimum, maximum and value.
    EXPECT_EQ(koTerminal::toBarLevel(2, 1, 9, 5), 6u);
    EXPECT_EQ(koTerminal::toBarLevel(5, 1, 3, 3), 10u);
    EXPECT_EQ(koTerminal::toBarLevel(5, 1, 3, 1), 6u);
    EXPECT_EQ(koTerminal::toBarLevel(1, 0, 100, 50), 6u);
    // A minimum equal to the maximum has no level: the bar fills every row.
    EXPECT_EQ(koTerminal::toBarLevel(3, 7, 7, 7), koTerminal::kLevelAboveEveryRow);
    // A value outside [minimum, maximum] ends the program. Here 9.5 and 0.5 both fall outside 1 to
    // 9.
    EXPECT_EXIT_MESSAGE(koTerminal::toBarLevel(2, 1, 9, 9.5f), "The value 9.500000 is out of range!");
    EXPECT_EXIT_MESSAGE(koTerminal::toBarLevel(2, 1, 9, 0.5f), "The value 0.500000 is out of range!");
    // With a minimum of 1 and a maximum of 9, the allowed offsets are 1 to 8.
    EXPECT_EXIT_MESSAGE(koTerminal::toBarLevel(0, 1, 9, 5), "Offset 0 should be in the range [1 ~ 8].");
    EXPECT_EXIT_MESSAGE(koTerminal::toBarLevel(9, 1, 9, 5), "Offset 9 should be in the range [1 ~ 8].");
    // The value is checked before the offset.
    EXPECT_EXIT_MESSAGE(koTerminal::toBarLevel(9, 1, 9, 10), "The value 10.000000 is out of range!");
}

TEST(DataStatsDisplay, EqualCountsFillEveryRowWithoutMeanRow) {
    // All three counts are 2, so the least and most counts are equal and every bar fills the
    // chart. The max label sits on rows 1 and 2 and the min label on rows 6 and 7.
    const tDrawn drawn = draw("[" + nominalFeature("same", "nominal", 2, 2, 2, {2, 2, 2}) + "]");
    ASSERT_EQ(drawn.exitMessage, "");
    const std::vector<std::string> rows = chartRows(drawn.lines);
    EXPECT_EQ(rows[0], "      |   ||   ||   || ");
    EXPECT_EQ(rows[1], "max   |   ||   ||   || ");
    EXPECT_EQ(rows[2], "    2 |   ||   ||   || ");
    EXPECT_EQ(rows[6], "min   |   ||   ||   || ");
    EXPECT_EQ(rows[7], "    2 |   ||   ||   || ");
    EXPECT_EQ(rows[11], "      |----------------");
    for (const std::string& line : drawn.lines) EXPECT_EQ(line.find("mean"), std::string::npos) << line;
}

TEST(DataStatsDisplay, NumericalFeatureWithoutSpread) {
    // Fifty quantiles, all 5, with min, max and mean also 5: a numerical feature with no spread.
    const tDrawn drawn = draw("[" + numericalFeature(5, 5, 5, std::vector<double>(50, 5.0)) + "]");
    ASSERT_EQ(drawn.exitMessage, "");
    const std::vector<std::string> rows = chartRows(drawn.lines);
    EXPECT_EQ(rows[0], "      | " + std::string(25, '.') + "  ");
    EXPECT_EQ(rows[2], "    5 | " + std::string(25, '.') + ". ");
    EXPECT_EQ(rows[9], "min   | " + std::string(25, '.') + ". ");
    EXPECT_EQ(rows[10], "    5 |" + std::string(27, '.') + " ");
    for (const std::string& line : drawn.lines) EXPECT_EQ(line.find("mean"), std::string::npos) << line;
    // The summary ends with four lines: Min, Max, Average and the number of missing values.
    EXPECT_EQ(drawn.lines.at(drawn.lines.size() - 4), "Min: 5");
}

TEST(DataStatsDisplay, OffsetAndBarCountFollowTheNumberOfValues) {
    // minLabelRow counts up from the axis row, which is the last chart row, so the label sits at
    // rows[11 - minLabelRow].
    struct Case {
        std::vector<int> counts;
        std::size_t minLabelRow; // the row that reads "min   |"
    };
    const Case cases[] = {
        {{}, 6}, {{1, 3}, 6}, {{1, 2, 3}, 5}, {{1, 2, 3, 3}, 5}, {{1, 2, 3, 3, 3}, 4}, {{1, 2, 3, 3, 3, 3, 3}, 4},
        {{1, 2, 3, 3, 3, 3, 3, 3}, 3}, {std::vector<int>(20, 2), 3},
    };
    for (const Case& c : cases) {
        std::vector<int> counts = c.counts;
        // With twenty values the ends are set to 1 and 3, so the counts reach the least and most
        // counts that the record states.
        if (counts.size() == 20) counts.front() = 1, counts.back() = 3;
        const tDrawn drawn = draw("[" + nominalFeature("n", "nominal", 1, 3, 2, counts) + "]");
        ASSERT_EQ(drawn.exitMessage, "");
        const std::vector<std::string> rows = chartRows(drawn.lines);
        // At most fifteen bars are drawn, and each takes five axis characters plus one. Twenty
        // values give 15 bars and an axis of 76 dashes.
        const std::size_t bars = std::min<std::size_t>(counts.size(), 15);
        EXPECT_EQ(rows[11 - c.minLabelRow].substr(0, 7), "min   |") << counts.size();
        EXPECT_EQ(rows[11], "      |" + std::string(5 * bars + 1, '-')) << counts.size();
        // Names "v0" to "v9" give three name lines, from "v10" on four; no bars give none.
        const std::size_t nameLines = bars == 0 ? 0 : bars <= 10 ? 3 : 4;
        // Line count: 5 heading lines, 12 chart lines, the name lines, and 5 summary lines.
        EXPECT_EQ(drawn.lines.size(), 5 + 12 + nameLines + 5) << counts.size();
    }
}

TEST(DataStatsDisplay, AnyOtherTypeIsDrawnAsNominal) {
    const tDrawn drawn = draw("[" + nominalFeature("colour", "Categorical", 1, 3, 2, {3, 1}) + "]");
    ASSERT_EQ(drawn.exitMessage, "");
    ASSERT_GE(drawn.lines.size(), 5u);
    EXPECT_EQ(drawn.lines[2], "Feature: colour");
    EXPECT_EQ(drawn.lines[3], "Type: Categorical");
    EXPECT_EQ(drawn.lines.back(), "Number of missing values: 4");
}

TEST(DataStatsDisplay, EmptyFileDrawsNothing) {
    // An empty array prints nothing and does not exit.
    const tDrawn drawn = draw("[]");
    EXPECT_EQ(drawn.exitMessage, "");
    EXPECT_TRUE(drawn.lines.empty());
}

TEST(DataStatsDisplay, ValueOutOfRangeEndsAfterTheHeading) {
    // A count of 4 is above the stated most common count of 3, so the program exits after the five
    // heading lines and before any chart row.
    const tDrawn nominal = draw("[" + nominalFeature("n", "nominal", 1, 3, 2, {3, 4}) + "]");
    EXPECT_EQ(nominal.exitMessage, "The value 4.000000 is out of range!");
    EXPECT_EQ(nominal.lines.size(), 5u);

    std::vector<double> quantiles(50, 1.0);
    // A mean of 2.5 lies above the maximum of 2.
    const tDrawn mean = draw("[" + numericalFeature(0, 2, 2.5, quantiles) + "]");
    EXPECT_EQ(mean.exitMessage, "The value 2.500000 is out of range!");
    EXPECT_EQ(mean.lines.size(), 5u);

    // One quantile of -1 lies below the minimum of 0, and it is reported by its own value.
    quantiles[2] = -1.0;
    const tDrawn column = draw("[" + numericalFeature(0, 2, 1, quantiles) + "]");
    EXPECT_EQ(column.exitMessage, "The value -1.000000 is out of range!");
}

TEST(DataStatsDisplay, SummaryFiguresRoundHalvesAwayFromZero) {
    // Min -0.3 rounds to "-0", max 2.5 to 3 and mean 1.5 to 2, so halves go away from zero.
    const tDrawn drawn = draw("[" + numericalFeature(-0.3, 2.5, 1.5, std::vector<double>(50, 1.0)) + "]");
    ASSERT_EQ(drawn.exitMessage, "");
    const std::size_t n = drawn.lines.size();
    EXPECT_EQ(drawn.lines[n - 4], "Min: -0");
    EXPECT_EQ(drawn.lines[n - 3], "Max: 3");
    EXPECT_EQ(drawn.lines[n - 2], "Average: 2");
}
