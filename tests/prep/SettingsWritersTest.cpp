/*
 * Checks the writers of grid search and formula extraction settings by reading back the files they
 * write in a scratch working directory. The classification grid and the formula settings are
 * compared as whole text, so key order, four-space indentation and number forms such as 1.0 all
 * count. The regression grid is checked member by member. The console line names the target
 * folder, or the current directory when the path has none.
 */
#include <gtest/gtest.h>

#include "prep/FormulaExtractionSettings.h"
#include "prep/GridSearchSettings.h"
#include "PrepTestFiles.h"

using namespace prepTest;
using namespace tovanTest;

TEST(GridSearchSettings, DefaultClassificationGridAsWritten) {
    TempFolder folder;
    ScopedWorkingDirectory inside(withSchemaFolder(folder.path()));
    CaptureStdout output;
    // Mode 0 gives the classification grid; the grid-search folder does not exist beforehand and
    // is expected to be created.
    generateGridSearchSettings(0, "grid-search/gridsearch-settings.json");
    EXPECT_EQ(output.text(), "Writing grid search settings in: grid-search\n");
    EXPECT_EQ(readFile("grid-search/gridsearch-settings.json"), R"({
    "mode": "classification",
    "reduction-strategy": [
        "none",
        "one-vs-rest",
        "one-vs-one"
    ],
    "forest-type": [
        "SimpleForest",
        "ClassicForest",
        "CascadeForest"
    ],
    "tree-type": [
        "RdGreedy1D",
        "GreedyNarrow1D",
        "SimpleTreeGrower"
    ],
    "number-of-trees": [
        100,
        500
    ],
    "sampling-proportion": [
        0.8,
        1.0
    ],
    "oob-proportion": [
        0.05,
        0.1
    ],
    "max-depth": [
        5,
        64
    ],
    "desired-leaf-size": [
        1,
        64
    ],
    "feature-proportion": [
        "sqrt",
        "golden",
        "all",
        "1/3"
    ]
})");
}

TEST(GridSearchSettings, RegressionGridInTheCurrentDirectory) {
    TempFolder folder;
    ScopedWorkingDirectory inside(withSchemaFolder(folder.path()));
    // An existing file at the target is expected to be replaced.
    writeFile("grid.json", "previous");
    CaptureStdout output;
    // Mode 1 gives the regression grid, with one reduction strategy, one forest type and one tree
    // type.
    generateGridSearchSettings(1, "grid.json");
    EXPECT_EQ(output.text(), "Writing grid search settings in: the current directory\n");
    rapidjson::Document grid = load("grid.json");
    EXPECT_STREQ(grid["mode"].GetString(), "regression");
    EXPECT_EQ(koML::json::toJsonString(grid["reduction-strategy"]), R"(["none"])");
    EXPECT_EQ(koML::json::toJsonString(grid["forest-type"]), R"(["SimpleRegForest"])");
    EXPECT_EQ(koML::json::toJsonString(grid["tree-type"]), R"(["RdGreedyReg1D"])");
    // Proportions keep their decimal point, 1.0, in the written text.
    EXPECT_EQ(koML::json::toJsonString(grid["sampling-proportion"]), "[0.8,1.0]");
    // Tree counts are stored as unsigned integers, not as doubles.
    EXPECT_TRUE(grid["number-of-trees"][0].IsUint());
}

TEST(FormulaExtractionSettings, WritesTheThreeLevelsTwice) {
    TempFolder folder;
    ScopedWorkingDirectory inside(withSchemaFolder(folder.path()));
    // The second run writes into folders that now exist and replaces the file; both runs print the
    // same lines.
    for (int run = 0; run < 2; ++run) {
        CaptureStdout output;
        generateFormulaExtractionSettings("a/b/formula.json");
        EXPECT_EQ(output.text(), "Generating formula extraction settings...\n"
                                 "Writing formula extraction settings into: a/b/formula.json\nDone.\n");
    }
    EXPECT_EQ(readFile("a/b/formula.json"), R"({
    "tree_sampling": {
        "method": "best",
        "proportion": 0.1
    },
    "branch_sampling": {
        "method": "best",
        "proportion": 0.2
    },
    "node_sampling": {
        "method": "best",
        "proportion": 1.0
    }
})");
    CaptureStdout quiet;
    // A bare file name is written in the current directory.
    generateFormulaExtractionSettings("formula.json");
    EXPECT_TRUE(fs::exists("formula.json"));
}
