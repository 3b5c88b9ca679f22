/*
 * Tests the regression drivers on three fronts: printing the six error figures and their
 * cross-validation averages, train-and-test and cross-validation runs on a noisy linear target,
 * and the refusals that end a run before any learning. The servo example is cross-validated as
 * well. A quiet run must print nothing. A verbose run prints timer lines, the figures of each
 * hold-out fold, and the averages with half-widths. Each driver returns a tLearningResult whose
 * alternative 2 holds the regression figures.
 */
#include "support/CaptureStdout.h"
#include "support/ExitTest.h"
#include "support/RegressionFixture.h"

#include "learning/RegressionCrossValidation.h"
#include "learning/RegressionRun.h"
#include "learning/RegressionTrainTest.h"

#include "core/DataSet.h"
#include "core/JsonFile.h"
#include "core/Metadata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>

namespace {

using tovanTest::CaptureStdout;
using tovanTest::parseJson;
using tovanTest::RegressionProblem;

// Builds the learner JSON for a forest of 20 trees by default. The tree count is inserted as text,
// so passing "0" yields a forest the refusal tests reject.
std::string learnerSettings(const std::string& trees = "20") {
    return R"({"mode": "regression", "grower-settings": {
        "tree-settings": {"type": "RdGreedyReg1D", "max-depth": 64, "desired-leaf-size": 4, "feature-proportion": 1.0},
        "forest-settings": {"type": "SimpleRegForest", "number-of-trees": )" +
           trees + R"(, "sampling-proportion": 1.0, "oob-proportion": 0.05}}})";
}

// y = 3 x1 - 2 x2 + noise with x1 in [10, 20): every target lies above -1, so every figure (RMSLE
// included) is defined.
RegressionProblem<float> linearProblem(std::size_t n, unsigned seed) {
    return tovanTest::linearProblem<float>(n, seed, 10.0f);
}

const std::filesystem::path metadataFile = "metadata.json";

TEST(RegressionFigureLines, AlignLabelsAndValuesAndPrintUndefinedFiguresAsNan) {
    CaptureStdout output;
    // The figures go in as MSE, MAE, R², adjusted R², RMSLE. RMSE is printed as the square root of
    // MSE (0.5 for 0.25), and a negative NaN prints as plain nan.
    koML::printRegressionFigures({0.25f, 0.5f, -0.125f, -std::nanf(""), 1.5f}, "R² Adjusted");
    EXPECT_EQ(output.text(), "              MSE:        0.250000\n"
                             "              MAE:        0.500000\n"
                             "             RMSE:        0.500000\n"
                             "               R²:       -0.125000\n"
                             "      R² Adjusted:             nan\n"
                             "            RMSLE:        1.500000\n");
}

// A fold's undefined figure (NaN: an R² on hold-out rows of one target value) enters its average like
// any other fold's, and the average is undefined too.
TEST(RegressionFigureLines, AveragesCarryTheirHalfWidthsAndUndefinedFolds) {
    koML::tRegressionStatistics statistics;
    for (float mse : {4.0f, 1.0f}) statistics.add({mse, 1.0f, 0.5f, std::nanf(""), 0.0f});
    statistics.add({1.0f, 1.0f, std::nanf(""), std::nanf(""), 0.0f});
    const koML::tErrorEvaluation averages = statistics.averages();
    EXPECT_FLOAT_EQ(averages.mse, 2.0f);
    EXPECT_FLOAT_EQ(averages.mae, 1.0f);
    // The third fold's NaN R² is not skipped: it turns the average into NaN.
    EXPECT_TRUE(std::isnan(averages.r2));
    EXPECT_TRUE(std::isnan(averages.r2Adjusted));

    CaptureStdout output;
    koML::printRegressionAverages(statistics);
    const std::string text = output.text();
    EXPECT_NE(text.find("\n────────── Cross-validation results ──────────\n"), std::string::npos) << text;
    // The half-width is 1.96 times the sample standard deviation over √n. The MSEs 4, 1, 1 have a
    // deviation of √3, so the half-width is 1.96·√3/√3 = 1.96.
    EXPECT_NE(text.find("\n        Average MSE:        2.000000 ± 1.960000\n"), std::string::npos) << text;
    // RMSE averages each fold's own square root: 2, 1, 1 give a mean of 4/3, a deviation of 1/√3,
    // and a half-width of 1.96/3 ≈ 0.653333.
    EXPECT_NE(text.find("\n       Average RMSE:        1.333333 ± 0.653333\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n        Average MAE:        1.000000 ± 0.000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n         Average R²:             nan ± nan\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n    Avg R² adjusted:             nan ± nan\n"), std::string::npos) << text;
}

// Uses 600 training rows and 300 testing rows drawn with different seeds, and a learner of 20
// trees.
struct RegressionDriverTest : ::testing::Test {
    RegressionProblem<float> training = linearProblem(600, 1);
    RegressionProblem<float> testing = linearProblem(300, 2);
    rapidjson::Document learner = parseJson(learnerSettings());
};

TEST_F(RegressionDriverTest, TrainAndTestLearnsALinearTargetQuietly) {
    const koML::tTrainTestInput input{&metadataFile, &learner, &training.io, &testing.io, std::nullopt};
    CaptureStdout output;
    const koML::tLearningResult result = koML::trainTestRegression<float>(input, false);
    EXPECT_EQ(output.text(), "");
    ASSERT_EQ(result.index(), 2u);
    // An R² above 0.9 on rows not seen in training shows that the forest followed the linear
    // target.
    EXPECT_GT(std::get<2>(result).r2, 0.9f);
    EXPECT_GT(std::get<2>(result).r2Adjusted, 0.9f);
}

TEST_F(RegressionDriverTest, TrainAndTestReportsTheTimerAndTheSixFigures) {
    const koML::tTrainTestInput input{&metadataFile, &learner, &training.io, &testing.io, std::nullopt};
    CaptureStdout output;
    koML::trainTestRegression<float>(input, true);
    // All six labels are right-aligned to a width of 17 and every value has six decimals. R² and
    // adjusted R² must both start with 0.9.
    const std::regex report("Timer\\(growing regressor\\) starts\\.\n"
                            "[\\s\\S]*Timer\\(growing regressor\\) stops\\. Time elapsed: [0-9]+ \\(ms\\.\\)\n"
                            "Computing performance on testing data instances\\.\\.\\.\n"
                            " {14}MSE: +[0-9]+\\.[0-9]{6}\n {14}MAE: +[0-9]+\\.[0-9]{6}\n {13}RMSE: +[0-9]+\\.[0-9]{6}\n"
                            " {15}R²: +0\\.9[0-9]{5}\n {6}R² Adjusted: +0\\.9[0-9]{5}\n {12}RMSLE: +[0-9]+\\.[0-9]{6}\n");
    EXPECT_TRUE(std::regex_match(output.text(), report)) << output.text();
}

TEST_F(RegressionDriverTest, CrossValidationAveragesTheFoldsAndReportsEachOne) {
    // Two runs of three partitions each; the report numbers both runs and hold-out partitions from
    // 1.
    const koML::tCrossValidationInput input{&metadataFile, &learner, &training.io, 2, 3, std::nullopt};
    CaptureStdout output;
    const koML::tLearningResult result = koML::crossValidateRegression<float>(input, true);
    ASSERT_EQ(result.index(), 2u);
    EXPECT_GT(std::get<2>(result).r2, 0.9f);
    const std::string text = output.text();
    for (const char* expected :
         {"── Cross-validation ─ Run: 1, hold-out partition: 1 ──\nTimer(growing regressor) starts.\n",
          "── Cross-validation ─ Run: 2, hold-out partition: 3 ──\n",
          "Computing performance on hold-out data instances...\n              MSE:",
          "      R² adjusted:", "\n────────── Cross-validation results ──────────\n", "\n        Average MSE:",
          "\n         Average R²:        0.9", "\n    Avg R² adjusted:        0.9", "\n      Average RMSLE:"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // Every target lies above -1, so even RMSLE is defined and no fold or average prints nan.
    EXPECT_EQ(text.find("nan"), std::string::npos);

    CaptureStdout quiet;
    koML::crossValidateRegression<float>(input, false);
    EXPECT_EQ(quiet.text(), "");
}

TEST_F(RegressionDriverTest, UnsoundRunsAreRefusedBeforeAnyLearning) {
    const rapidjson::Document noTrees = parseJson(learnerSettings("0"));
    // Four targets and no input features: too few rows for five partitions, and nothing to split
    // on.
    RegressionProblem<float> noInputs({1, 2, 3, 4});
    const std::string noTreesMessage =
        "learner-settings/grower-settings/forest-settings: member \"number-of-trees\" is 0: a forest without trees "
        "has nothing to predict with. Give 1 or more (an absent member reads as 0).";
    // The last two cases show the order of the checks. The same featureless data is refused for
    // its size when asked for five partitions, and for its missing inputs only when asked for two.
    const struct {
        koML::tCrossValidationInput input;
        std::string message;
    } cases[] = {
        {{&metadataFile, &learner, &training.io, 0, 3, std::nullopt},
         "Cross-validation needs at least one run (\"number-of-runs\" is 0)."},
        {{&metadataFile, &learner, &training.io, 1, 1, std::nullopt},
         "Cross-validation needs at least two partitions (\"number-of-partitions\" is 1)."},
        {{&metadataFile, &learner, &noInputs.io, 1, 5, std::nullopt}, "Cross-validation cannot cut 4 rows into 5 partitions."},
        {{&metadataFile, &noTrees, &training.io, 1, 3, std::nullopt}, noTreesMessage},
        {{&metadataFile, &learner, &noInputs.io, 1, 2, std::nullopt}, "The data set has no input features."},
    };
    for (const auto& c : cases) {
        CaptureStdout output;
        EXPECT_EXIT_MESSAGE(koML::crossValidateRegression<float>(c.input, true), c.message);
        EXPECT_EQ(output.text(), ""); // nothing learnt, nothing reported
    }
    const koML::tTrainTestInput zeroTrees{&metadataFile, &noTrees, &training.io, &testing.io, std::nullopt};
    // Train-and-test applies the same tree-count check before learning.
    EXPECT_EXIT_MESSAGE(koML::trainTestRegression<float>(zeroTrees, true), noTreesMessage);
}

TEST(RegressionCrossValidation, TheServoExampleReportsSixAveragesWithHalfWidths) {
    const tovanTest::tServoExample servo;
    const auto& validation = servo.settings["validation-settings"];
    const koML::tCrossValidationInput input{&servo.metadataPath, &servo.settings["learner-settings"], &servo.io,
                                            validation["number-of-runs"].GetUint64(),
                                            validation["number-of-partitions"].GetUint64(), std::nullopt};
    CaptureStdout output;
    const koML::tLearningResult result = koML::crossValidateRegression<float>(input, true);
    const std::string text = output.text();
    // The trailing $ requires the averages block to be the last thing printed.
    const std::regex averages("\n────────── Cross-validation results ──────────\n"
                              " {8}Average MSE: +[0-9]+\\.[0-9]{6} ± [0-9]+\\.[0-9]{6}\n"
                              " {8}Average MAE: +[0-9]+\\.[0-9]{6} ± [0-9]+\\.[0-9]{6}\n"
                              " {7}Average RMSE: +[0-9]+\\.[0-9]{6} ± [0-9]+\\.[0-9]{6}\n"
                              " {9}Average R²: +0\\.[0-9]{6} ± [0-9]+\\.[0-9]{6}\n"
                              " {4}Avg R² adjusted: +0\\.[0-9]{6} ± [0-9]+\\.[0-9]{6}\n"
                              " {6}Average RMSLE: +[0-9]+\\.[0-9]{6} ± [0-9]+\\.[0-9]{6}\n$");
    // On failure, only the last 800 characters of the long report are shown.
    EXPECT_TRUE(std::regex_search(text, averages)) << text.substr(text.size() > 800 ? text.size() - 800 : 0);
    EXPECT_EQ(text.find("── Cross-validation ─ Run: 1, hold-out partition: 11 ──"), std::string::npos);
    // Run 1 reports a tenth hold-out partition and no eleventh.
    EXPECT_NE(text.find("── Cross-validation ─ Run: 1, hold-out partition: 10 ──"), std::string::npos);
    ASSERT_EQ(result.index(), 2u);
    EXPECT_GT(std::get<2>(result).r2, 0.5f);
}

} // namespace
