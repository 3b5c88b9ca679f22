/*
 * Tests the CSV tables of a grid search. tableFigure writes figures in the default stream format.
 * writeExperimentResults writes one batch's results.csv, with its columns chosen by the mode in
 * the learner-settings file. writeGridSearchSummary writes the combined table and prints its path,
 * taking the mode from the kind of evaluations it holds. readBatchTable and parseDouble read those
 * tables back and end the program with a message on any row they reject.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "cli/gridsearch/GridSearchTables.h"
#include "support/CaptureStdout.h"
#include "support/ExitTest.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using koML::tClassificationEvaluation;
using koML::tErrorEvaluation;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// A learner-settings file of the mode, as the experiment's table writer reads it.
fs::path learnerSettings(const fs::path& folder, const std::string& mode) {
    // The file holds only the mode key, which is all the table writer is given to read here.
    const fs::path file = folder / ("learner-" + mode + ".json");
    tovanTest::writeFile(file, R"({"mode": ")" + mode + R"("})");
    return file;
}

// Each evaluation is {ROC-AUC, accuracy} for the dataset at the same position, and times are
// milliseconds in that same order.
koML::tExperimentResult classificationResult(std::vector<tClassificationEvaluation> evaluations,
                                             std::vector<std::uint64_t> times) {
    return {std::move(evaluations), std::move(times)};
}

} // namespace

TEST(GridSearchTables, FiguresUseTheDefaultStreamFormat) {
    // Six significant digits, with exponent form for very small or large values, so 0.923076923
    // gives "0.923077" and 2.5e6 gives "2.5e+06". Infinities and NaN are written "inf", "-inf" and
    // "nan".
    const std::pair<float, const char*> cases[] = {
        {0.9f, "0.9"},     {1.0f, "1"},     {0.923076923f, "0.923077"}, {0.00001234f, "1.234e-05"},
        {inf, "inf"},      {-inf, "-inf"},  {notANumber, "nan"},               {-0.5f, "-0.5"},
        {2.5e6f, "2.5e+06"}, {0.0f, "0"},   {123456.0f, "123456"},
    };
    for (const auto& [figure, text] : cases) EXPECT_EQ(koML::tableFigure(figure), text) << figure;
}

TEST(GridSearchTables, BatchTablesOfBothModes) {
    tovanTest::TempFolder scratch;
    // The output folder "c" does not exist yet; the writer makes it.
    koML::writeExperimentResults(learnerSettings(scratch.path(), "classification"), {"x.json", "y.json"},
                                 classificationResult({{0.0f, 0.875f}, {0.5f, 1.0f}}, {1234, 0}), scratch.path() / "c");
    EXPECT_EQ(tovanTest::readFile(scratch.path() / "c/results.csv"),
              "Dataset/Settings,ROC-AUC,Accuracy,Time(ms)\nx.json,0,0.875,1234\ny.json,0.5,1,0\n");

    // The regression figures are, in order, MSE, MAE, R2, R2-adjusted and RMSLE, as the read-back
    // test at the end confirms.
    const koML::tExperimentResult regression{std::vector<tErrorEvaluation>{{2.5e6f, 1.5f, -0.5f, -0.75f, 0.125f}}, {7}};
    koML::writeExperimentResults(learnerSettings(scratch.path(), "regression"), {"r.json"}, regression,
                                 scratch.path() / "r");
    EXPECT_EQ(tovanTest::readFile(scratch.path() / "r/results.csv"),
              "Dataset/Settings,MSE,MAE,R2,R2-adjusted,RMSLE,Time(ms)\nr.json,2.5e+06,1.5,-0.5,-0.75,0.125,7\n");
}

// The summary takes its mode from the search's own results, so learner-settings files that
// are gone since cannot keep it from being written.
TEST(GridSearchTables, SummaryOfBothModesWithoutReadingTheLearnerSettings) {
    tovanTest::TempFolder scratch;
    const koML::tGridSearchResult classification{std::vector<tClassificationEvaluation>{{0.923076923f, 1.0f}},
                                                 {12},
                                                 {"x.json"},
                                                 {"gone/batch1/learner-settings.json"}};
    tovanTest::CaptureStdout capture;
    // The summary also prints the path of the table it wrote, which is captured and checked below.
    koML::writeGridSearchSummary(classification, scratch.path() / "summary");
    const fs::path table = scratch.path() / "summary/results.csv";
    EXPECT_EQ(tovanTest::readFile(table), "Learner Settings,Dataset/Settings,ROC-AUC,Accuracy,Time(ms)\n"
                                        "gone/batch1/learner-settings.json,x.json,0.923077,1,12\n");
    EXPECT_EQ(capture.text(), "\nResults are written in " + table.string() + "\n");

    const koML::tGridSearchResult regression{std::vector<tErrorEvaluation>{{1, 2, 3, 4, 5}, {0.5f, 0, -1, inf, notANumber}},
                                             {1, 2},
                                             {"a.json", "b,c.json"},
                                             {"batch1/learner-settings.json", "batch2/learner-settings.json"}};
    // Writing into the same summary folder again replaces the earlier table entirely.
    koML::writeGridSearchSummary(regression, scratch.path() / "summary");
    // A cell holding a comma is quoted, so the row keeps its columns.
    EXPECT_EQ(tovanTest::readFile(table), "Learner Settings,Dataset/Settings,MSE,MAE,R2,R2-adjusted,RMSLE,Time(ms)\n"
                                        "batch1/learner-settings.json,a.json,1,2,3,4,5,1\n"
                                        "batch2/learner-settings.json,\"b,c.json\",0.5,0,-1,inf,nan,2\n");
}

TEST(GridSearchTables, EmptySearchHasNoSummary) {
    tovanTest::TempFolder scratch;
    const koML::tGridSearchResult empty{std::vector<tClassificationEvaluation>{}, {}, {}, {}};
    // No search rows ends the program before anything is created, so no folder is left behind.
    EXPECT_EXIT_MESSAGE(koML::writeGridSearchSummary(empty, scratch.path() / "summary"),
                        "No learner settings in the grid search output!");
    EXPECT_FALSE(fs::exists(scratch.path() / "summary"));
}

TEST(GridSearchTables, ParseDoubleReadsWholeNumbersOnly) {
    // Leading whitespace is allowed but trailing text is not, and the words inf and nan, with a
    // sign, are accepted.
    const std::pair<const char*, bool> cases[] = {
        {"0.5", true}, {" 1.5", true}, {"-2e3", true}, {"inf", true}, {"-inf", true}, {"nan", true},
        {"-nan", true}, {"1.5 ", false}, {"", false}, {"abc", false}, {"1.5x", false}, {"-", false},
    };
    for (const auto& [text, accepted] : cases) EXPECT_EQ(koML::parseDouble(text).has_value(), accepted) << text;
    EXPECT_EQ(koML::parseDouble(" 1.5"), 1.5);
}

// Every figure the writer can write, infinities and NaN included, reads back.
TEST(GridSearchTables, ReadBackWhatTheWriterWrote) {
    tovanTest::TempFolder scratch;
    // A dataset name holding a comma and quotes, infinities, NaN and a time just below the uint64
    // maximum must all survive the round trip.
    koML::writeExperimentResults(learnerSettings(scratch.path(), "classification"), {"a.json", "b,\"c\".json"},
                                 classificationResult({{inf, -inf}, {notANumber, 0.923076923f}}, {5, 18446744073709551614u}),
                                 scratch.path());
    const koML::tBatchTable classification = koML::readBatchTable(scratch.path() / "results.csv", "classification");
    const auto& figures = std::get<std::vector<tClassificationEvaluation>>(classification.result.evaluations);
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_EQ(figures[0].rocAuc, inf);
    EXPECT_EQ(figures[0].accuracy, -inf);
    EXPECT_TRUE(std::isnan(figures[1].rocAuc));
    // Only six digits were written, so the read value is the float nearest to 0.923077, not the
    // original figure.
    EXPECT_EQ(figures[1].accuracy, 0.923077f); // the float nearest to the six written digits
    EXPECT_EQ(classification.result.times, (std::vector<std::uint64_t>{5, 18446744073709551614u}));
    EXPECT_EQ(classification.datasets, (std::vector<std::string>{"a.json", "b,\"c\".json"}));

    const koML::tExperimentResult regression{std::vector<tErrorEvaluation>{{-inf, notANumber, -0.5f, 2.5e6f, 0.1f}}, {3}};
    koML::writeExperimentResults(learnerSettings(scratch.path(), "regression"), {"r.json"}, regression, scratch.path());
    const koML::tBatchTable read = koML::readBatchTable(scratch.path() / "results.csv", "regression");
    const auto& errors = std::get<std::vector<tErrorEvaluation>>(read.result.evaluations);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].mse, -inf);
    EXPECT_TRUE(std::isnan(errors[0].mae));
    EXPECT_EQ(errors[0].r2, -0.5f);
    EXPECT_EQ(errors[0].r2Adjusted, 2.5e6f);
    EXPECT_EQ(errors[0].rmsle, 0.1f);
    EXPECT_EQ(read.result.times, std::vector<std::uint64_t>{3});
}

TEST(GridSearchTables, ReadBackRowRules) {
    tovanTest::TempFolder scratch;
    const fs::path table = scratch.path() / "results.csv";
    struct Case {
        const char* text;
        std::vector<std::string> datasets; // the rows read, when the table is accepted
        const char* error;                 // the message, when it is not
    };
    // Header-only and empty tables give no rows, blank lines are skipped and extra columns are
    // ignored. Too few columns, a trailing carriage return, a figure that is not a number, a
    // negative time, or a time equal to the uint64 maximum each end the program.
    const Case cases[] = {
        {"header only\n", {}, nullptr},
        {"", {}, nullptr},
        {"h\n\nx.json,0.91,0.8,5\n\n", {"x.json"}, nullptr},
        {"h\nx.json,0.91,0.8,5,extra\n", {"x.json"}, nullptr},
        {"h\nx.json,0.91,0.8\n", {}, "Batch result format error!"},
        {"h\nx.json,0.91,0.8,5\r\n", {}, "Batch result format error!"},
        {"h\nx.json,0.91,high,5\n", {}, "Batch result format error!"},
        {"h\nx.json,0.91,0.8,-5\n", {}, "Batch result format error!"},
        {"h\nx.json,0.91,0.8,18446744073709551615\n", {}, "Batch result format error!"},
    };
    for (const Case& c : cases) {
        tovanTest::writeFile(table, c.text);
        if (c.error == nullptr) {
            koML::tBatchTable read;
            // exitMessage returns "<returned without exiting>" when the call comes back normally,
            // which is the accepted case.
            EXPECT_EQ(tovanTest::exitMessage([&] { read = koML::readBatchTable(table, "classification"); }),
                      "<returned without exiting>")
                << c.text;
            EXPECT_EQ(read.datasets, c.datasets) << c.text;
            EXPECT_EQ(read.result.times.size(), c.datasets.size()) << c.text;
        } else {
            EXPECT_EXIT_MESSAGE(koML::readBatchTable(table, "classification"), c.error) << c.text;
        }
    }
    EXPECT_EXIT_MESSAGE(koML::readBatchTable(scratch.path() / "missing.csv", "classification"),
                        "Could not open file: " + (scratch.path() / "missing.csv").string());
    // The mode is matched case-sensitively, and the message has no space after its colon.
    EXPECT_EXIT_MESSAGE(koML::readBatchTable(table, "Classification"), "Unknown learning mode:Classification");
}
