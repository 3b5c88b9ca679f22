/*
 * Tests a grid search over learner settings in two layers: how a grid file becomes numbered points
 * with their settings documents, and how whole searches run, resume and refuse in a scratch copy
 * of a fixture folder. The helper `grid` writes grid text and `gridOf` parses it into a
 * `koML::LearnerGrid`; the search tests build a `GridFolder` first, because every path they use is
 * relative to the working folder it sets. `search` runs `koML::gridSearch` with stdout captured
 * and any exit caught, `pointsRun` reads which points ran from that output, and `summaryOf` turns
 * a result into the combined table.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/gridsearch/GridSearch.h"
#include "cli/gridsearch/GridSearchTables.h"
#include "core/Json.h"
#include "core/JsonFile.h"
#include "support/CaptureStdout.h"
#include "support/ExitTest.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Copied whole into each `GridFolder`, so the tests never change the files kept under the source
// folder.
const fs::path fixture = fs::path(TOVAN_SOURCE_DIR) / "tests/commands/fixtures/gridsearch";

// A parse error is only recorded as a failure and the document is still handed on; the name
// "grid.json" is what the refusal messages begin with, whatever file the text came from.
koML::LearnerGrid gridOf(const std::string& json) {
    rapidjson::Document document;
    document.Parse(json.c_str());
    EXPECT_FALSE(document.HasParseError()) << json;
    return koML::LearnerGrid(document, "grid.json");
}

// A grid file with one value in each of the nine lists, but where `changed` gives a list.
std::string grid(const std::string& changed, const std::string& mode = "classification") {
    // The `changed` members come right after "mode", then each default whose key they do not name.
    // For example, grid("\"max-depth\": [3]") gives {"mode": "classification", "max-depth": [3],
    // "reduction-strategy": ["none"], ...} with max-depth left out of the defaults.
    std::string text = R"({"mode": ")" + mode + "\"";
    if (!changed.empty()) text += ", " + changed;
    const std::pair<const char*, const char*> defaults[] = {
        {"reduction-strategy", R"(["none"])"}, {"forest-type", R"(["ClassicForest"])"},
        {"number-of-trees", "[2]"},            {"sampling-proportion", "[1]"},
        {"oob-proportion", "[0.05]"},          {"tree-type", R"(["GreedyNarrow1D"])"},
        {"max-depth", "[8]"},                  {"desired-leaf-size", "[1]"},
        {"feature-proportion", R"(["sqrt"])"},
    };
    for (const auto& [key, value] : defaults) {
        const std::string quotedKey = std::string("\"") + key + "\"";
        // A key counts as given when its quoted form appears anywhere in `changed`, so one grid
        // never holds the same key twice.
        if (changed.find(quotedKey) == std::string::npos) text += ", " + quotedKey + ": " + value;
    }
    return text + "}";
}

// The two nested objects of a point's settings; the full shape is shown in the
// SettingsDocumentOfAPoint test.
const rapidjson::Value& treeSettings(const rapidjson::Value& settings) {
    return settings["grower-settings"]["tree-settings"];
}
const rapidjson::Value& forestSettings(const rapidjson::Value& settings) {
    return settings["grower-settings"]["forest-settings"];
}

// A scratch copy of the fixture (grid, two data-set settings files, metadata and data) with the
// schema folder, made the working folder while the object lives.
class GridFolder {
public:
    // The copy must come first: the working folder is only changed once the files are in place,
    // and the `optional` lets that wait until then.
    GridFolder() {
        fs::copy(fixture, scratch.path(), fs::copy_options::recursive);
        working.emplace(tovanTest::withSchemaFolder(scratch.path()));
    }
    const fs::path& path() const { return scratch.path(); }

private:
    // Declared before `working`, so it is destroyed after it: the old working folder is restored
    // before the scratch folder is removed.
    tovanTest::TempFolder scratch;
    std::optional<tovanTest::ScopedWorkingDirectory> working;
};

struct tSearch {
    koML::tGridSearchResult result;
    std::string output;
    std::string exitMessage; // empty when the search returned
};

// An empty `output` path and the relative `gridFile` both point into the current working folder.
// If the search exits, `result` keeps its default value.
tSearch search(const std::vector<fs::path>& datasets, bool continueSearch,
               const std::optional<fs::path>& output = fs::path(), const fs::path& gridFile = "grid.json") {
    tSearch run;
    tovanTest::CaptureStdout capture;
    const tovanTest::tExitOutcome outcome = tovanTest::runCatchingExit([&] {
        run.result = koML::gridSearch(gridFile, datasets, output, false, continueSearch);
    });
    run.output = capture.text();
    if (outcome.exited) run.exitMessage = outcome.message.value_or("<none>");
    return run;
}

// The points whose learner settings an experiment read, that is the points that ran.
std::set<std::string> pointsRun(const std::string& output) {
    // Each matching line names a path with a "batchN/" part, and the text from "batch" to the next
    // '/' is kept. For example, ".../proportions/batch31/learner-settings.json" gives "batch31". A
    // set drops repeats and order.
    std::set<std::string> points;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Learner settings has been read from: ") == std::string::npos) continue;
        const std::size_t start = line.find("batch");
        points.insert(line.substr(start, line.find('/', start) - start));
    }
    return points;
}

// Capturing stdout keeps the summary's own printing out of the test log; the table is read back
// from the "summary" folder in the working folder.
std::string summaryOf(const koML::tGridSearchResult& result) {
    tovanTest::CaptureStdout quiet;
    koML::writeGridSearchSummary(result, fs::path("summary"));
    return tovanTest::readFile("summary/results.csv");
}

// Their order is the order of the data-set rows within each point in the tables and summary.
const std::vector<fs::path> bothDatasets{"tt-settings.json", "cv-settings.json"};

} // namespace

// Two reduction strategies times three feature proportions. Point k, counted from 1, is 1 + 3 * r
// + f; for example, k = 4 gives r = 1 and f = 0, so "one-vs-rest" with "sqrt".
TEST(LearnerGrid, PointsChangeTheLastListFastest) {
    const koML::LearnerGrid points =
        gridOf(grid(R"("reduction-strategy": ["none", "one-vs-rest"], "feature-proportion": ["sqrt", 0.5, "log"])"));
    ASSERT_EQ(points.size(), 6u);
    const std::pair<const char*, std::string> expected[] = {
        {"none", "\"sqrt\""},        {"none", "0.5"},        {"none", "\"log\""},
        {"one-vs-rest", "\"sqrt\""}, {"one-vs-rest", "0.5"}, {"one-vs-rest", "\"log\""},
    };
    for (std::uint64_t k = 1; k <= 6; ++k) {
        const rapidjson::Document settings = points.settings(k);
        EXPECT_EQ(std::string(settings["reduction-strategy"].GetString()), expected[k - 1].first) << k;
        EXPECT_EQ(koML::json::toJsonString(treeSettings(settings)["feature-proportion"]), expected[k - 1].second) << k;
    }
}

TEST(LearnerGrid, SettingsDocumentOfAPoint) {
    // A single point shows how the flat lists of the grid map into the nested settings; the whole
    // number 1 in "sampling-proportion" comes out as 1.0.
    const rapidjson::Document settings = gridOf(grid(R"("oob-proportion": [0.5])")).settings(1);
    EXPECT_EQ(koML::json::toJsonString(settings),
              R"({"mode":"classification","reduction-strategy":"none","grower-settings":{"forest-settings":)"
              R"({"type":"ClassicForest","number-of-trees":2,"sampling-proportion":1.0,"oob-proportion":0.5},)"
              R"("tree-settings":{"type":"GreedyNarrow1D","max-depth":8,"desired-leaf-size":1,)"
              R"("feature-proportion":"sqrt"}}})");
}

// Proportions are kept in hundredths computed in single precision, as the learners read them.
TEST(LearnerGrid, ProportionsInHundredths) {
    // Five sampling values times six feature values give 30 points, and point 1 + 6 * s holds
    // sampling value s with the first feature value.
    const koML::LearnerGrid points = gridOf(grid(R"("sampling-proportion": [0.125, 0.3, 0.001, 0.5, 1],)"
                                                 R"( "feature-proportion": ["sqrt", "golden", "all", "1/3", 1, 0.5])"));
    ASSERT_EQ(points.size(), 30u);
    // 0.125 is expected as 13 hundredths, 0.001 as 0, and each as the double image of a
    // single-precision product.
    const double sampling[] = {static_cast<double>(13.0f * 0.01f), static_cast<double>(30.0f * 0.01f), 0.0, 0.5, 1.0};
    // These check that the float products lie below the decimals, so a value computed in double
    // precision would fail the equality below.
    EXPECT_LT(sampling[0], 0.13);
    EXPECT_LT(sampling[1], 0.3);
    for (std::uint64_t s = 0; s < 5; ++s) {
        EXPECT_EQ(forestSettings(points.settings(1 + 6 * s))["sampling-proportion"].GetDouble(), sampling[s]) << s;
    }
    // Named proportions stay strings, except "all", which becomes 1.0; "1/3" becomes 0.33.
    const char* features[] = {"\"sqrt\"", "\"golden\"", "1.0", "0.33", "1.0", "0.5"};
    for (std::uint64_t f = 0; f < 6; ++f) {
        // Points 1 to 6 share the first sampling value and step through the feature values.
        EXPECT_EQ(koML::json::toJsonString(treeSettings(points.settings(1 + f))["feature-proportion"]), features[f]);
    }
}

TEST(LearnerGrid, IntegersAtTheEdgesOfThe32BitRange) {
    const koML::LearnerGrid points = gridOf(grid(R"("max-depth": [-2147483648, 2147483647])"));
    ASSERT_EQ(points.size(), 2u);
    // Written as a difference because the literal 2147483648 does not fit in an int.
    EXPECT_EQ(treeSettings(points.settings(1))["max-depth"].GetInt(), -2147483647 - 1);
    EXPECT_EQ(treeSettings(points.settings(2))["max-depth"].GetInt(), 2147483647);
}

TEST(LearnerGrid, MissingOrEmptyListSpansNoPoint) {
    // The number of points is the product of the list lengths, so one empty list gives zero
    // points.
    EXPECT_EQ(gridOf(grid(R"("max-depth": [])")).size(), 0u);
    // Lists left out count as empty: the grid is accepted with no points instead of being refused.
    EXPECT_EQ(gridOf(R"({"mode": "regression", "reduction-strategy": ["none"]})").size(), 0u);
}

TEST(LearnerGrid, GridsThatCannotRunAreRefused) {
    // Each case pairs grid text with the exact message the parse ends with; the member is named
    // with the index of the bad value.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"reduction-strategy": ["none"]})", R"(grid.json: member "mode" is missing or not a string.)"},
        {grid(R"("number-of-trees": [2, 3000000000])"),
         R"(grid.json: member "number-of-trees[1]" is 3000000000: it lies beyond the 32-bit integer range.)"},
        {grid(R"("max-depth": [-2147483649])"),
         R"(grid.json: member "max-depth[0]" is -2147483649: it lies beyond the 32-bit integer range.)"},
        {grid(R"("desired-leaf-size": [2147483648])"),
         R"(grid.json: member "desired-leaf-size[0]" is 2147483648: it lies beyond the 32-bit integer range.)"},
        // Beyond the signed 64-bit range, an integer is still an integer.
        {grid(R"("number-of-trees": [9223372036854775808])"),
         R"(grid.json: member "number-of-trees[0]" is 9223372036854775808: it lies beyond the 32-bit integer range.)"},
        {grid(R"("number-of-trees": [18446744073709551615])"),
         R"(grid.json: member "number-of-trees[0]" is 18446744073709551615: it lies beyond the 32-bit integer range.)"},
        // Written beyond 64 bits, it is read as a double, shown in its shortest form.
        {grid(R"("number-of-trees": [18446744073709551616])"),
         R"(grid.json: member "number-of-trees[0]" is 1.8446744073709552e+19: it lies beyond the 32-bit integer range.)"},
        {grid(R"("max-depth": [-9223372036854775809])"),
         R"(grid.json: member "max-depth[0]" is -9.223372036854776e+18: it lies beyond the 32-bit integer range.)"},
        // A whole double that large reads the same as such an integer, however it is written.
        {grid(R"("number-of-trees": [1e20])"),
         R"(grid.json: member "number-of-trees[0]" is 1e+20: it lies beyond the 32-bit integer range.)"},
        {grid(R"("max-depth": ["deep"])"), R"(grid.json: member "max-depth[0]" is missing or not an integer.)"},
        {grid(R"("max-depth": [2.5])"), R"(grid.json: member "max-depth[0]" is missing or not an integer.)"},
        {grid(R"("max-depth": [3e9])"), R"(grid.json: member "max-depth[0]" is missing or not an integer.)"},
        {grid(R"("tree-type": "GreedyNarrow1D")"), R"(grid.json: member "tree-type" is missing or not an array.)"},
        {grid(R"("oob-proportion": [1e300])"),
         R"(grid.json: member "oob-proportion[0]" is 1e+300: it lies beyond the single-precision range.)"},
    };
    for (const auto& refused : cases) {
        const auto& json = refused.first; // the exit test's closure cannot name a structured binding
        EXPECT_EXIT_MESSAGE(gridOf(json), refused.second) << json;
    }
}

// Two learner settings times two feature proportions over two data-set settings files; then the
// search is resumed after point 3 lost its table, as after an interruption.
TEST(GridSearch, RunsEveryPointAndResumesTheUnfinishedOne) {
    // The fixture grid gives four points, each run over both data-set settings files.
    GridFolder folder;
    const tSearch first = search(bothDatasets, false);
    // ASSERT stops the test here if the search exited, since the file checks below would only add
    // noise.
    ASSERT_EQ(first.exitMessage, "") << first.output;
    EXPECT_EQ(pointsRun(first.output), (std::set<std::string>{"batch1", "batch2", "batch3", "batch4"}));
    for (const char* point : {"batch1", "batch2", "batch3", "batch4"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::path(point) / "learner-settings.json")) << point;
        // Each point's table starts with its header and then the row of the first data-set
        // settings file.
        EXPECT_EQ(tovanTest::readFile(fs::path(point) / "results.csv")
                      .rfind("Dataset/Settings,ROC-AUC,Accuracy,Time(ms)\ntt-settings.json,0,", 0),
                  0u)
            << point;
    }
    EXPECT_NE(first.output.find("Grid search completed."), std::string::npos);
    // The last point's settings stay in the experiment copy and in the combined settings.
    const rapidjson::Document last = koML::loadJson("batch4/learner-settings.json");
    // The settings of the last point to run remain both in the benchmark copy and in the combined
    // settings file.
    EXPECT_TRUE(koML::loadJson("benchmark/learner-settings.json") == last);
    EXPECT_TRUE(koML::loadJson("testSettings.json")["learner-settings"] == last);
    // The data-set settings file itself is left as it was copied from the fixture.
    EXPECT_EQ(tovanTest::readFile("tt-settings.json"), tovanTest::readFile(fixture / "tt-settings.json"));

    // The summary holds one row per point and data-set file, point by point, in the order of
    // `bothDatasets` within each point.
    const std::string summary = summaryOf(first.result);
    std::istringstream rows(summary);
    std::string header;
    std::getline(rows, header);
    EXPECT_EQ(header, "Learner Settings,Dataset/Settings,ROC-AUC,Accuracy,Time(ms)");
    const std::vector<std::string> expectedLeads = {
        "batch1/learner-settings.json,tt-settings.json,", "batch1/learner-settings.json,cv-settings.json,",
        "batch2/learner-settings.json,tt-settings.json,", "batch2/learner-settings.json,cv-settings.json,",
        "batch3/learner-settings.json,tt-settings.json,", "batch3/learner-settings.json,cv-settings.json,",
        "batch4/learner-settings.json,tt-settings.json,", "batch4/learner-settings.json,cv-settings.json,"};
    std::vector<std::string> summaryRows;
    for (std::string row; std::getline(rows, row);) summaryRows.push_back(row);
    ASSERT_EQ(summaryRows.size(), expectedLeads.size());
    for (std::size_t j = 0; j < summaryRows.size(); ++j) EXPECT_EQ(summaryRows[j].rfind(expectedLeads[j], 0), 0u) << j;

    // Kept to show that a finished point's table is not written again on resuming.
    const std::string keptTable = tovanTest::readFile("batch2/results.csv");
    // Removing only the table leaves point 3 looking unfinished, as an interruption before its
    // table was written would.
    fs::remove("batch3/results.csv");
    const tSearch resumed = search(bothDatasets, true);
    ASSERT_EQ(resumed.exitMessage, "") << resumed.output;
    EXPECT_EQ(pointsRun(resumed.output), std::set<std::string>{"batch3"});
    EXPECT_TRUE(fs::is_regular_file("batch3/results.csv"));
    EXPECT_EQ(tovanTest::readFile("batch2/results.csv"), keptTable);
    // The rows of the points read back are those of the first run (written with six digits).
    std::vector<std::string> resumedRows;
    std::istringstream resumedSummary(summaryOf(resumed.result));
    std::getline(resumedSummary, header);
    for (std::string row; std::getline(resumedSummary, row);) resumedRows.push_back(row);
    ASSERT_EQ(resumedRows.size(), summaryRows.size());
    // Rows 4 and 5 belong to point 3, which ran again, so only the other rows are expected to
    // match.
    for (std::size_t j : {0, 1, 2, 3, 6, 7}) EXPECT_EQ(resumedRows[j], summaryRows[j]) << j;
}

// A table is reused only for the same learner settings and the same data-set settings files.
TEST(GridSearch, ContinueRunsAgainWhatNoLongerMatches) {
    GridFolder folder;
    ASSERT_EQ(search(bothDatasets, false).exitMessage, "");

    // Settings that differ from the point's own count as unfinished, and so does a missing
    // settings file.
    tovanTest::writeFile("batch2/learner-settings.json", R"({"mode": "classification"})");
    fs::remove("batch4/learner-settings.json");
    const tSearch changed = search(bothDatasets, true);
    ASSERT_EQ(changed.exitMessage, "") << changed.output;
    EXPECT_EQ(pointsRun(changed.output), (std::set<std::string>{"batch2", "batch4"}));

    // A different list of data-set files matches no table, so all four points run again.
    const tSearch otherFiles = search({"tt-settings.json"}, true);
    ASSERT_EQ(otherFiles.exitMessage, "") << otherFiles.output;
    EXPECT_EQ(pointsRun(otherFiles.output), (std::set<std::string>{"batch1", "batch2", "batch3", "batch4"}));
    // One entry per point and data-set file: four points times one file.
    EXPECT_EQ(otherFiles.result.datasets, std::vector<std::string>(4, "tt-settings.json"));

    // With the same list again, nothing runs, yet the datasets are still read back from the four
    // tables.
    const tSearch again = search({"tt-settings.json"}, true);
    EXPECT_TRUE(pointsRun(again.output).empty());
    EXPECT_EQ(again.result.datasets.size(), 4u);
}

TEST(GridSearch, InputsInTheWayOfItsOutputAreRefusedBeforeItStarts) {
    GridFolder folder;
    // Each setup below puts an input file at a path the search would write to.
    fs::create_directories("data");
    fs::copy_file("tt-settings.json", "data/testSettings.json");
    fs::create_directories("grids");
    fs::copy_file("grid.json", "grids/results.csv");
    fs::create_directories("out/batch2");
    fs::copy_file("grid.json", "out/batch2/learner-settings.json");
    fs::create_directories("linked/batch1");
    // A hard link is the input's own entry: replacing it would lose the settings. (A symbolic link
    // there is replaced itself, and the file it leads to stays.)
    fs::create_hard_link("tt-settings.json", "linked/batch1/results.csv");
    struct Case {
        std::vector<fs::path> datasets;
        fs::path output;
        fs::path gridFile;
        std::string refused;
    };
    const Case cases[] = {
        {{"tt-settings.json", "data/testSettings.json"}, "", "grid.json", "data/testSettings.json"},
        {{"tt-settings.json"}, "", "grids/results.csv", "grids/results.csv"},
        {{"tt-settings.json"}, "out", "out/batch2/learner-settings.json", "out/batch2/learner-settings.json"},
        {{"tt-settings.json"}, "linked", "grid.json", "tt-settings.json (written as linked/batch1/results.csv)"},
    };
    for (const Case& c : cases) {
        // No point folder or benchmark folder may exist afterwards, so the refusal comes before
        // anything is written.
        const tSearch refused = search(c.datasets, false, c.output, c.gridFile);
        EXPECT_EQ(refused.exitMessage.rfind("The grid search would overwrite its input file " + c.refused, 0), 0u)
            << refused.exitMessage;
        EXPECT_FALSE(fs::exists("batch1")) << c.gridFile;
        EXPECT_FALSE(fs::exists("out/batch1")) << c.gridFile;
        EXPECT_FALSE(fs::exists("linked/batch1/learner-settings.json")) << c.gridFile;
        EXPECT_FALSE(fs::exists("benchmark")) << c.gridFile;
    }
}

// A mode that no learner knows ends the search where the first point's experiment reads it: the
// point's folder and learner-settings file exist by then. Without points it ends after
// "Grid search completed.".
TEST(GridSearch, AnUnknownModeEndsInTheFirstPointsExperiment) {
    GridFolder folder;
    // The mode is kept as written, without a case change, and the parse does not refuse it.
    EXPECT_EQ(gridOf(grid("", "Classification")).mode(), "Classification");
    tovanTest::writeFile("unknown.json", grid(R"("feature-proportion": ["sqrt", 0.5])", "Classification"));
    const tSearch unknown = search(bothDatasets, false, fs::path(), "unknown.json");
    // The message comes from the first point's experiment, after its settings file has been
    // written.
    EXPECT_EQ(unknown.exitMessage, "Unknown learning mode:Classification");
    EXPECT_EQ(pointsRun(unknown.output), std::set<std::string>{"batch1"});
    EXPECT_TRUE(fs::is_regular_file("batch1/learner-settings.json"));
    // The first point's table is never written, and no second point is started.
    EXPECT_FALSE(fs::exists("batch1/results.csv"));
    EXPECT_FALSE(fs::exists("batch2"));
    EXPECT_EQ(unknown.output.find("Grid search completed."), std::string::npos);

    // A separate output folder keeps this run apart from the files of the run above.
    tovanTest::writeFile("none.json", grid(R"("feature-proportion": [])", "Classification"));
    const tSearch none = search(bothDatasets, false, fs::path("none"), "none.json");
    EXPECT_EQ(none.exitMessage, "Unknown learning mode:Classification");
    // With no points, the search prints its completion line and still ends with the unknown mode
    // message.
    EXPECT_NE(none.output.find("\nGrid search completed.\n"), std::string::npos);
}

// Every proportion a grid can hold is written as the double image of a float (0.3 as
// 0.29999998211860659) and read back exactly, so a resumed search runs none of the finished points.
// No data-set settings file: each point only writes its files.
TEST(GridSearch, ContinueSkipsEveryFinishedPointWhateverItsProportions) {
    GridFolder folder;
    // Writes 0.00 to 1.00 in steps of one hundredth, with two decimals each: 5 gives "0.05" and
    // 100 gives "1.00".
    std::string sampling = "[";
    for (int hundredths = 0; hundredths <= 100; ++hundredths)
        sampling += std::to_string(hundredths / 100) + "." + (hundredths % 100 < 10 ? "0" : "") +
                    std::to_string(hundredths % 100) + ",";
    // Nine more values make 110 sampling values, and each other list has one value, so 110 points.
    sampling += "1, 1.5, 2.57, 4, 100.01, 0.001, 0.125, 1e30, 3e36]";
    tovanTest::writeFile("proportions.json", grid(R"("sampling-proportion": )" + sampling +
                                                  R"(, "oob-proportion": [0.07], "feature-proportion": ["1/3"])"));
    // An empty data-set list lets each point write its settings and table without running an
    // experiment.
    const tSearch first = search({}, false, fs::path("proportions"), "proportions.json");
    ASSERT_EQ(first.exitMessage, "") << first.output;
    EXPECT_EQ(pointsRun(first.output).size(), 110u);
    // Point 31 holds the thirtieth hundredth, 0.30, since points are counted from 1 and 0.00 is
    // point 1.
    EXPECT_NE(tovanTest::readFile("proportions/batch31/learner-settings.json").find("0.29999998211860659"),
              std::string::npos);
    const tSearch resumed = search({}, true, fs::path("proportions"), "proportions.json");
    ASSERT_EQ(resumed.exitMessage, "") << resumed.output;
    EXPECT_EQ(pointsRun(resumed.output), std::set<std::string>{});
}

TEST(GridSearch, GridWithoutPoints) {
    GridFolder folder;
    tovanTest::writeFile("empty.json", grid(R"("feature-proportion": [])"));
    const tSearch empty = search(bothDatasets, false, fs::path(), "empty.json");
    ASSERT_EQ(empty.exitMessage, "");
    EXPECT_NE(empty.output.find("\nGrid search completed.\n"), std::string::npos);
    // No points also means no dataset entries in the result.
    EXPECT_TRUE(empty.result.datasets.empty());
    EXPECT_FALSE(fs::exists("batch1"));
    // The summary refuses a result without points instead of writing an empty table.
    EXPECT_EXIT_MESSAGE(koML::writeGridSearchSummary(empty.result, fs::path()),
                        "No learner settings in the grid search output!");
}

// A regression grid: error figures in the tables, and the learn runs report nothing themselves.
TEST(GridSearch, RegressionGrid) {
    GridFolder folder;
    // The regression fixture grid gives two points over a single data-set settings file.
    const tSearch run = search({"servo-settings.json"}, false, fs::path("regression"), "regression-grid.json");
    ASSERT_EQ(run.exitMessage, "") << run.output;
    EXPECT_EQ(pointsRun(run.output), (std::set<std::string>{"batch1", "batch2"}));
    // The capital S keeps this from matching the "Learner settings has been read from" lines that
    // `pointsRun` reads.
    EXPECT_EQ(run.output.find("Settings has been read from: "), std::string::npos);
    // For regression the evaluations hold error figures, one per point and data-set file.
    const auto& errors = std::get<std::vector<koML::tErrorEvaluation>>(run.result.evaluations);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(tovanTest::readFile("regression/batch2/results.csv")
                  .rfind("Dataset/Settings,MSE,MAE,R2,R2-adjusted,RMSLE,Time(ms)\nservo-settings.json,", 0),
              0u);
    // Summary paths carry the output folder, here "regression/".
    EXPECT_EQ(summaryOf(run.result)
                  .rfind("Learner Settings,Dataset/Settings,MSE,MAE,R2,R2-adjusted,RMSLE,Time(ms)\n"
                         "regression/batch1/learner-settings.json,servo-settings.json,",
                         0),
              0u);
}
