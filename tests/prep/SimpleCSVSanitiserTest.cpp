/*
 * Checks sanitiseDataFiles and numericalReplacement. The sanitiser reads settings, statistics and
 * metadata, then writes a clean- copy of each data file holding only the metadata's features. In
 * that copy, missing or unreadable numerical cells and missing nominal cells are filled or dropped
 * by the chosen strategy codes. It then writes a clean metadata file with widened bounds or an
 * added value. SanitiserFiles lays the fixtures out in a scratch working directory, and run calls
 * the sanitiser under a stdout capture. Every refusal is checked to leave earlier files untouched
 * and to write no new output.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "core/Json.h"
#include "prep/SimpleCSVSanitiser.h"
#include "PrepTestFiles.h"
#include "support/ExitTest.h"

using namespace prepTest;
using namespace tovanTest;

namespace {

// Builds 99 percentiles, all 3.0 except the 50th, which holds the median; strategy 2 is expected
// to write that median.
std::string distribution(double median) {
    std::string values;
    for (int i = 0; i < 99; ++i)
        values += (i == 0 ? "" : ",") + std::string(i == 49 ? std::to_string(median) : "3.0");
    return "[" + values + "]";
}

// Only the empty cell and NA count as missing here, and no per-column settings are given.
const std::string settingsText = R"({"missing-value-place-holders":["","NA"],"attribute-settings":[]})";
// x is numerical with bounds 1 to 9; colour and y are nominal with two values each, hence
// data-type bool; the data column skip has no attribute.
const std::string metadataText =
    R"({"attributes":[{"type":"numerical","name":"x","data-type":"f32","bounds":{"min":1.0,"max":9.0}},)"
    R"({"type":"nominal","name":"colour","ordered":false,"data-type":"bool","values":["blue","red"]},)"
    R"({"type":"nominal","name":"y","ordered":false,"data-type":"bool","values":["no","yes"]}],)"
    R"("features":[{"feature-name":"x","attribute-name":"x"},{"feature-name":"colour","attribute-name":"colour"},)"
    R"({"feature-name":"y","attribute-name":"y"}]})";
// For x the strategies read mean 2.5, minimum 1, maximum 9 and, through the distribution, median
// 4. For colour, red is the most common value and blue the least. x and colour report one missing
// value each, y none.
const std::string statsText =
    R"([{"attribute-name":"x","type":"numerical","number-of-missing-values":1,"stats":{"min":1.0,"max":9.0,"mean":2.5},)"
    R"("distribution":)" + distribution(4.0) + R"(},)"
    R"({"attribute-name":"colour","type":"nominal","number-of-missing-values":1,"stats":{"most-common-value":{"value":"red","occurrence":3},)"
    R"("least-common-value":{"value":"blue","occurrence":1},"mean-count":2},"distribution":[]},)"
    R"({"attribute-name":"y","type":"nominal","number-of-missing-values":0,"stats":{"most-common-value":{"value":"no","occurrence":3},)"
    R"("least-common-value":{"value":"yes","occurrence":3},"mean-count":3},"distribution":[]}])";
// A column the metadata does not describe, an empty line, CRLF ends, quotes, unreadable
// numbers and a short row.
const std::string dataText = "x,colour,skip,y\r\n1,\"red\",q,yes\r\n,blue,q,no\n9,,q,yes\n\nabc,red,q,no\n-inf,red,q,no\n"
                             " 7,red,q,yes\n7 ,red,q,yes\n2\n";

// The folder member is declared before the working-directory member, so the folder exists before
// the directory change, and the old directory is restored before the folder is removed. One
// instance per case starts from fresh fixtures.
struct SanitiserFiles {
    TempFolder folder;
    ScopedWorkingDirectory inside{withSchemaFolder(folder.path())};
    SanitiserFiles(const std::string& metadata = metadataText, const std::string& stats = statsText) {
        writeFile("settings.json", settingsText);
        writeFile("stats.json", stats);
        fs::create_directory("m");
        writeFile("m/metadata.json", metadata);
        fs::create_directory("data");
        writeFile("data/d.csv", dataText);
    }
    // nominal and numerical are strategy codes; data defaults to the single fixture file.
    std::string run(int nominal, int numerical, std::vector<fs::path> data = {"data/d.csv"}) {
        CaptureStdout output;
        sanitiseDataFiles("settings.json", "stats.json", "m/metadata.json", data, nominal, numerical);
        return output.text();
    }
};

} // namespace

TEST(SimpleCSVSanitiser, NumericalStrategies) {
    struct Case {
        int code;
        std::string rows;
        std::string bounds;
    };
    // Traced on dataText: the empty x of ,blue, the unreadable abc and 7 with a trailing space get
    // the replacement, while -inf and 7 with a leading space pass through as written. Code 0 drops
    // those three rows, 1 writes the mean 2.5 and 2 the median 4. Code 3 writes one above the
    // maximum and widens max to 10; code 4 writes one below the minimum and widens min to 0.
    const std::vector<Case> cases{
        {0, "1,red,yes\n9,missing-colour,yes\n-inf,red,no\n 7,red,yes\n", R"({"min":1.0,"max":9.0})"},
        {1, "1,red,yes\n2.500000,blue,no\n9,missing-colour,yes\n2.500000,red,no\n-inf,red,no\n 7,red,yes\n2.500000,red,yes\n",
         R"({"min":1.0,"max":9.0})"},
        {2, "1,red,yes\n4.000000,blue,no\n9,missing-colour,yes\n4.000000,red,no\n-inf,red,no\n 7,red,yes\n4.000000,red,yes\n",
         R"({"min":1.0,"max":9.0})"},
        {3, "1,red,yes\n10.000000,blue,no\n9,missing-colour,yes\n10.000000,red,no\n-inf,red,no\n 7,red,yes\n10.000000,red,yes\n",
         R"({"min":1.0,"max":10.0})"},
        {4, "1,red,yes\n0.000000,blue,no\n9,missing-colour,yes\n0.000000,red,no\n-inf,red,no\n 7,red,yes\n0.000000,red,yes\n",
         R"({"min":0.0,"max":9.0})"}};
    for (const Case& c : cases) {
        SanitiserFiles files;
        // Every case uses nominalNew for colour, so the empty colour of the row starting with 9
        // becomes missing-colour.
        std::string output = files.run(koPrep::nominalNew, c.code);
        // The skip column is dropped, the quotes around red are removed and the CRLF ends come out
        // as plain newlines.
        EXPECT_EQ(readFile("data/clean-d.csv"), "x,colour,y\n" + c.rows) << c.code;
        rapidjson::Document metadata = koML::loadValidatedJson(fs::path("m/clean-metadata.json"), "metadata-schema.json");
        EXPECT_EQ(koML::json::toJsonString(metadata["attributes"][0]["bounds"]), c.bounds) << c.code;
        // The new value makes three values: a "bool" attribute can no longer number them.
        EXPECT_EQ(koML::json::toJsonString(metadata["attributes"][1]["values"]), R"(["blue","red","missing-colour"])");
        EXPECT_STREQ(metadata["attributes"][1]["data-type"].GetString(), "u8");
        // y reports no missing values, so its attribute is copied unchanged.
        EXPECT_EQ(koML::json::toJsonString(metadata["attributes"][2]), R"({"type":"nominal","name":"y","ordered":false,"data-type":"bool","values":["no","yes"]})");
        // The short row is reported below its file's line, with the rows "remove" left out.
        const std::string leftOut = c.code == koPrep::numericalRemove
                                        ? "4 rows were left out of the cleaned copy: 3 with a missing value under the "
                                          "remove strategy, 1 with too few cells."
                                        : "1 row was left out of the cleaned copy: 1 with too few cells.";
        EXPECT_EQ(output, "Starting files sanitation...\nSanitised datafile has been saved: data/clean-d.csv\ndata/d.csv: " +
                              leftOut + "\nNew metadata file has been saved: m/clean-metadata.json\n");
    }
}

TEST(SimpleCSVSanitiser, NominalStrategies) {
    struct Case {
        int code;
        std::string third;
    };
    // Each case targets the row 9 with an empty colour. Code 0 drops it, 1 writes the most common
    // value red, 2 the least common blue, and 3 the new value missing-colour; only code 3 adds a
    // third value to the metadata.
    for (const Case& c : std::vector<Case>{{0, ""}, {1, "9,red,yes\n"}, {2, "9,blue,yes\n"}, {3, "9,missing-colour,yes\n"}}) {
        SanitiserFiles files;
        files.run(c.code, koPrep::numericalMean);
        EXPECT_EQ(readFile("data/clean-d.csv"), "x,colour,y\n1,red,yes\n2.500000,blue,no\n" + c.third +
                                                    "2.500000,red,no\n-inf,red,no\n 7,red,yes\n2.500000,red,yes\n")
            << c.code;
        rapidjson::Document metadata = koML::loadJson("m/clean-metadata.json");
        EXPECT_EQ(metadata["attributes"][1]["values"].Size(), c.code == 3 ? 3u : 2u);
    }
}

TEST(SimpleCSVSanitiser, NumericalReplacementFigures) {
    struct Case {
        int code;
        koPrep::tNumericalStats stats;
        bool single;
        std::string text;
        double bound;
    };
    // In these stats the first field is read as the mean, the third as the minimum and the fourth
    // as the maximum; single selects float precision. 1e17 plus one is no double, so the next
    // double above it, 1e17 plus 16, is written. 16777216 is the float limit of consecutive
    // integers, so one below -16777216 becomes -16777218.
    const std::vector<Case> cases{
        {koPrep::numericalMean, {2.5, 0, 0, 0}, true, "2.500000", 0},
        {koPrep::numericalMean, {1.0 / 3.0, 0, 0, 0}, false, "0.333333", 0},
        {koPrep::numericalNewAboveMax, {0, 0, 0, 9.0}, true, "10.000000", 10.0},
        // 100000001 is not a float: the next float above 1e8 is written exactly instead.
        {koPrep::numericalNewAboveMax, {0, 0, 0, 1e8}, true, "100000008", 100000008.0},
        {koPrep::numericalNewAboveMax, {0, 0, 0, 1e8}, false, "100000001.000000", 100000001.0},
        {koPrep::numericalNewAboveMax, {0, 0, 0, 1e17}, false, "1.0000000000000002e+17", 100000000000000016.0},
        {koPrep::numericalNewAboveMax, {0, 0, 0, 4e-7}, true, "1.000000", 1.0},
        {koPrep::numericalNewUnderMin, {0, 0, -16777216.0, 0}, true, "-16777218", -16777218.0},
        {koPrep::numericalNewUnderMin, {0, 0, 1.0, 0}, false, "0.000000", 0.0}};
    for (const Case& c : cases) {
        koPrep::tNumericalReplacement r = koPrep::numericalReplacement(c.code, c.stats, c.single, "x");
        EXPECT_EQ(r.text, c.text) << c.text;
        if (c.code == koPrep::numericalNewAboveMax) {
            EXPECT_EQ(r.newMax, c.bound) << c.text;
        }
        if (c.code == koPrep::numericalNewUnderMin) {
            EXPECT_EQ(r.newMin, c.bound) << c.text;
        }
    }
    // The remove strategy yields no replacement text.
    EXPECT_FALSE(koPrep::numericalReplacement(koPrep::numericalRemove, {}, true, "x").text);
    // Above FLT_MAX no float exists, so asking for a value above it in single precision ends the
    // run.
    EXPECT_EXIT_MESSAGE(koPrep::numericalReplacement(koPrep::numericalNewAboveMax, {0, 0, 0, FLT_MAX}, true, "x"),
                        "No value of the feature's data type lies above the maximum of the feature: x");
    // Code 5 is outside the known numerical strategies.
    EXPECT_EXIT_MESSAGE(koPrep::numericalReplacement(5, {}, true, "x"), "Unknown numerical recovery strategy.");
}

TEST(SimpleCSVSanitiser, NoMetadataChangeWithoutMissingValues) {
    std::string stats = statsText;
    // 28 is the length of the matched text, and find hits x first, so only x drops its missing
    // count to zero.
    stats.replace(stats.find("\"number-of-missing-values\":1"), 28, "\"number-of-missing-values\":0");
    SanitiserFiles files(metadataText, stats);
    files.run(koPrep::nominalNew, koPrep::numericalNewAboveMax);
    rapidjson::Document metadata = koML::loadJson("m/clean-metadata.json");
    // With no missing values counted, strategy 3 leaves x's bounds at 1 to 9.
    EXPECT_EQ(koML::json::toJsonString(metadata["attributes"][0]["bounds"]), R"({"min":1.0,"max":9.0})");
    // Unreadable cells still get the replacement.
    EXPECT_NE(readFile("data/clean-d.csv").find("10.000000,red,no\n"), std::string::npos);
}

TEST(SimpleCSVSanitiser, RefusesBeforeWritingAnything) {
    SanitiserFiles files;
    // This earlier clean copy must survive each refusal below.
    writeFile("data/clean-d.csv", "previous");
    writeFile("data/double.csv", "x,colour,y,colour\n1,red,yes,red\n");
    writeFile("data/lacking.csv", "x,y\n1,yes\n");
    // The second file's duplicate colour column refuses the whole run, although the first file is
    // sound.
    EXPECT_EXIT_MESSAGE(files.run(3, 1, {"data/d.csv", "data/double.csv"}),
                        "data/double.csv: the header names the column \"colour\" twice; every reader looks columns up "
                        "by name, so the second would never be used. Rename one of them.");
    EXPECT_EXIT_MESSAGE(files.run(3, 1, {"data/lacking.csv"}), "The header of file data/lacking.csv lacks the feature: colour");
    EXPECT_EXIT_MESSAGE(files.run(3, 1, {"data/d.csv", "data/clean-d.csv"}),
                        "Refusing to overwrite the input file: data/clean-d.csv");
    // data/../data/d.csv names the same file by another spelling, so both clean copies would land
    // on one path.
    EXPECT_EXIT_MESSAGE(files.run(3, 1, {"data/d.csv", "data/../data/d.csv"}),
                        "Two outputs of this run would be written to the same file: data/../data/clean-d.csv");
    EXPECT_EXIT_MESSAGE(files.run(3, 1, {"data/none.csv"}), "Could not open file: data/none.csv");
    // None of the refusals touched the existing clean copy or wrote new metadata or cleaned files.
    EXPECT_EQ(readFile("data/clean-d.csv"), "previous");
    EXPECT_FALSE(fs::exists("m/clean-metadata.json"));
    EXPECT_FALSE(fs::exists("data/clean-double.csv"));
}

TEST(SimpleCSVSanitiser, MetadataAndStatisticsFailures) {
    const std::string oneAttribute =
        R"({"attributes":[{"type":"nominal","name":"colour","ordered":false,"data-type":"bool","values":["blue","red"]}],"features":[]})";
    std::string twoAttributes = metadataText;
    // Cutting from y's attribute to the end leaves x and colour with an empty feature list.
    twoAttributes.replace(twoAttributes.find(R"(,{"type":"nominal","name":"y")"), std::string::npos, R"(],"features":[]})");
    // Three attributes are the least; the refusal leaves neither a cleaned copy nor a metadata file.
    for (const std::string& fewer : {oneAttribute, twoAttributes}) {
        SanitiserFiles files(fewer);
        EXPECT_EXIT_MESSAGE(files.run(3, 1), "At least two features must be considered to produce a valid dataset");
        EXPECT_FALSE(fs::exists("data/clean-d.csv"));
        EXPECT_FALSE(fs::exists("m/clean-metadata.json"));
    }
    std::string stranger = metadataText;
    // 10 is the length of "name":"y"; renaming y to z leaves an attribute with no stats entry.
    stranger.replace(stranger.find("\"name\":\"y\""), 10, "\"name\":\"z\"");
    {
        SanitiserFiles files(stranger);
        EXPECT_EXIT_MESSAGE(files.run(3, 1), "Could not find the stats of the following feature: z");
    }
    std::string wrongKind = metadataText;
    // x is declared nominal while its stats entry stays numerical.
    wrongKind.replace(wrongKind.find("\"type\":\"numerical\""), 18, "\"type\":\"nominal\"");
    {
        SanitiserFiles files(wrongKind);
        EXPECT_EXIT_MESSAGE(files.run(3, 1), "Incorrect stats format: x");
    }
    std::string oddType = metadataText;
    // ordinal is not one of the attribute types the sanitiser accepts.
    oddType.replace(oddType.find("\"type\":\"numerical\""), 18, "\"type\":\"ordinal\"");
    {
        SanitiserFiles files(oddType);
        EXPECT_EXIT_MESSAGE(files.run(3, 1), "Unknown attribute type: ordinal");
    }
    SanitiserFiles files;
    // Nominal code 4 and numerical code -1 lie outside the known strategies.
    EXPECT_EXIT_MESSAGE(files.run(4, 1), "Unknown nomimal recovery strategy.");
    EXPECT_EXIT_MESSAGE(files.run(3, -1), "Unknown numerical recovery strategy.");
}

// Empty cells beyond the header's (trailing commas) are dropped with the columns the metadata does
// not describe; a cell beyond them that holds something refuses the file, and no cleaned copy is
// left behind.
TEST(SimpleCSVSanitiser, CellsBeyondTheHeader) {
    SanitiserFiles files;
    // Both the trailing comma pair and the quoted empty cell lie past y and are empty, so they are
    // dropped.
    writeFile("data/d.csv", "x,colour,skip,y\n1,red,q,yes,,\n2,blue,q,no,\"\"\n");
    files.run(3, 1);
    EXPECT_EQ(readFile("data/clean-d.csv"), "x,colour,y\n1,red,yes\n2,blue,no\n");
    fs::remove("data/clean-d.csv");
    writeFile("data/d.csv", "x,colour,skip,y\n1,red,q,yes,,\n2,blue,q,no,,junk\n");
    // junk is the sixth cell, two beyond the header's four, so the file is refused.
    EXPECT_EXIT_MESSAGE(files.run(3, 1), "Too many cells in line 3: data/d.csv\nThe header has 4 cells and the line 6; "
                                         "every comma starts a new cell, also a decimal comma or one inside double quotes.");
    // The refusal leaves no partly written clean copy behind.
    EXPECT_FALSE(fs::exists("data/clean-d.csv"));
}
