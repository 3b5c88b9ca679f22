#include "learning/LearnDriver.h"

#include "LearnFixtures.h"
#include "support/CaptureStdout.h"
#include "support/ExitTest.h"
#include "support/TempFolder.h"

#include "core/Attribute.h"
#include "core/JsonFile.h"
#include "core/Metadata.h"
#include "store/classification/JsonToClassifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>

namespace {

using tovanTest::learnFixture;

koML::tClassificationEvaluation learnQuietly(const std::string& settings) {
    const koML::tLearningResult result = koML::learnFromSettings(learnFixture(settings), std::nullopt, true, false);
    return std::get<koML::tClassificationEvaluation>(result);
}

// A value names the path joined to the settings folder, and, read through the folder held open, the
// same file by its path inside that folder.
TEST(SettingsPathTest, JoinsValuesToTheSettingsFolder) {
    struct tCase {
        const char* settings;
        const char* value;
        const char* joined;
        const char* inFolder;
    };
    const tCase cases[] = {
        {"runs/a/settings.json", "meta.json", "runs/a/meta.json", "meta.json"},
        {"runs/a/settings.json", "/meta.json", "runs/a/meta.json", "meta.json"}, // a leading "/" stays inside
        {"runs/a/settings.json", "//meta.json", "runs/a//meta.json", "meta.json"},
        {"runs/a/settings.json", "", "runs/a", "."},
        {"settings.json", "meta.json", "meta.json", "meta.json"},
        {"settings.json", "/meta.json", "/meta.json", "/meta.json"},
        {"/settings.json", "meta.json", "/meta.json", "meta.json"}, // the folder "/" gets no second "/"
        {"runs/settings.json", "../data/train.csv", "runs/../data/train.csv", "../data/train.csv"},
    };
    for (const tCase& c : cases) {
        const std::filesystem::path folder = koML::settingsFolder(c.settings);
        EXPECT_EQ(koML::joinSettingsPath(folder, c.value).string(), c.joined) << c.settings << " + " << c.value;
        EXPECT_EQ(koML::pathInSettingsFolder(folder, c.value).string(), c.inFolder) << c.settings << " + " << c.value;
    }
}

// A data set of zero-row f32 columns with the given names, in this column order.
struct tColumns {
    std::unique_ptr<koML::IAttribute> attribute = koML::makeNumericalAttribute[koML::dataTypeF32]("v", {});
    koML::DataSet data;

    explicit tColumns(std::initializer_list<const char*> names) {
        for (const char* name : names) data.addColumn(std::make_unique<koML::Feature>(name, attribute.get(), 0));
    }
};

std::vector<std::string> namesOf(const std::vector<const koML::Feature*>& features) {
    std::vector<std::string> names;
    for (const koML::Feature* feature : features) names.push_back(feature->name);
    return names;
}

TEST(SelectOutputFeatureTest, InputsFollowByteOrderOfTheNames) {
    tColumns columns{"b", "out", "a", "B"};
    const koML::tInputOutputFeatures features = koML::selectOutputFeature(columns.data, "out");
    EXPECT_EQ(namesOf(features.inputs), (std::vector<std::string>{"B", "a", "b"}));
    EXPECT_EQ(features.output->name, "out");
    EXPECT_EXIT_MESSAGE(koML::selectOutputFeature(columns.data, "label"), "Unknown feature: label");
}

TEST(SelectTestingFeaturesTest, TakesTheTrainingInputsByNameInTrainingOrder) {
    tColumns training{"x", "out", "a"};
    const koML::tInputOutputFeatures trainingFeatures = koML::selectOutputFeature(training.data, "out");
    // Another column order and a column the training file does not have ("0", first by name).
    tColumns testing{"out", "x", "0", "a"};
    const koML::tInputOutputFeatures testingFeatures = koML::selectTestingFeatures(testing.data, trainingFeatures);
    EXPECT_EQ(namesOf(testingFeatures.inputs), (std::vector<std::string>{"a", "x"}));
    EXPECT_EQ(testingFeatures.output->name, "out");

    tColumns withoutA{"x", "out"};
    EXPECT_EXIT_MESSAGE(koML::selectTestingFeatures(withoutA.data, trainingFeatures),
                        "Input feature missing from the testing data set: a");
    tColumns withoutOutput{"x", "a"};
    EXPECT_EXIT_MESSAGE(koML::selectTestingFeatures(withoutOutput.data, trainingFeatures), "Unknown feature: out");
}

// The train-and-test files have their columns in other orders, and only the testing file has the
// column "a": taken by the testing file's own names, "a" would stand in the place of "x".
TEST(LearnFromSettingsTest, SeparableProblemsScoreOneWithEveryValidation) {
    for (const char* settings : {"bool-tt.json", "u8-tt.json", "bool-cv.json", "u8-cv.json"}) {
        const koML::tClassificationEvaluation result = learnQuietly(settings);
        EXPECT_EQ(result.accuracy, 1.0f) << settings;
        // A cross-validation fold whose hold-out rows are all of one class has no (M)ROC-AUC, and
        // then neither has the average (see FoldRocAucsAllEnterTheAverage).
        const bool crossValidated = std::string_view(settings).ends_with("cv.json");
        EXPECT_TRUE(result.rocAuc == 1.0f || (crossValidated && std::isnan(result.rocAuc))) << settings;
    }
}

TEST(LearnFromSettingsTest, ClassWithoutTestingRowsIsLeftOutOfTheMean) {
    tovanTest::CaptureStdout output;
    const koML::tLearningResult result =
        koML::learnFromSettings(learnFixture("u8-tt-no-blue.json"), std::nullopt, true, true);
    const auto& evaluation = std::get<koML::tClassificationEvaluation>(result);
    EXPECT_EQ(evaluation.accuracy, 1.0f);
    EXPECT_EQ(evaluation.rocAuc, 1.0f); // the mean of red and green; blue has no AUC
    EXPECT_TRUE(std::regex_search(output.text(), std::regex("\n +blue +0 +0 +nan +nan +\n"))) << output.text();
}

TEST(LearnFromSettingsTest, WithoutAnyDefinedClassRocAucTheMeanIsNotANumber) {
    // Testing rows of one class only, and an output attribute of one class.
    for (const char* settings : {"bool-tt-one-class-tested.json", "one-class-tt.json"}) {
        const koML::tClassificationEvaluation result = learnQuietly(settings);
        EXPECT_EQ(result.accuracy, 1.0f) << settings;
        EXPECT_TRUE(std::isnan(result.rocAuc)) << settings;
    }
}

TEST(LearnFromSettingsTest, QuietRunWithoutModelPrintsNothing) {
    tovanTest::CaptureStdout output;
    learnQuietly("u8-cv.json");
    learnQuietly("bool-tt.json");
    EXPECT_EQ(output.text(), "");
}

TEST(LearnFromSettingsTest, WithoutRocAucTheFigureIsZeroAndNotReported) {
    tovanTest::CaptureStdout output;
    const koML::tLearningResult result = koML::learnFromSettings(learnFixture("u8-tt.json"), std::nullopt, false, true);
    EXPECT_EQ(std::get<koML::tClassificationEvaluation>(result).rocAuc, 0.0f);
    EXPECT_EQ(output.text().find("ROC-AUC"), std::string::npos);
    EXPECT_NE(output.text().find("Accuracy    1.000000"), std::string::npos);
}

TEST(LearnFromSettingsTest, ErrorsEndTheRunWithTheirMessage) {
    const std::pair<const char*, const char*> cases[] = {
        {"i32-output.json", "Output feature type must be nominal."},
        {"regression-u8.json", "Output feature type must be numerical."},
        {"unknown-mode.json", "Unknown learning mode:Classification"},
        {"unknown-validation.json", "Unknown validation method:tt"},
        {"ignored-output.json", "Unknown feature: species"},
        {"tt-missing-input.json", "Input feature missing from the testing data set: a"},
    };
    for (const auto& [file, text] : cases) {
        const char* settings = file; // the exit test's closure cannot name a structured binding
        const char* message = text;
        tovanTest::CaptureStdout output;
        EXPECT_EXIT_MESSAGE(learnQuietly(settings), message) << settings;
    }
    tovanTest::CaptureStdout output;
    const std::string missing = tovanTest::exitMessage([] { learnQuietly("missing-data.json"); });
    EXPECT_EQ(missing.rfind("Could not open file: ", 0), 0u) << missing;
    EXPECT_NE(missing.find("absent.csv"), std::string::npos) << missing;
}

TEST(LearnFromSettingsTest, UnsoundCrossValidationIsRefusedBeforeLearning) {
    const std::pair<const char*, const char*> cases[] = {
        {"cv-zero-runs.json", "Cross-validation needs at least one run (\"number-of-runs\" is 0)."},
        {"cv-one-partition.json", "Cross-validation needs at least two partitions (\"number-of-partitions\" is 1)."},
        {"cv-too-many-partitions.json", "Cross-validation cannot cut 10 rows into 11 partitions."},
    };
    for (const auto& [file, text] : cases) {
        const char* settings = file; // the exit test's closure cannot name a structured binding
        const char* message = text;
        tovanTest::CaptureStdout output;
        EXPECT_EXIT_MESSAGE(koML::learnFromSettings(learnFixture(settings), std::nullopt, true, true), message);
        EXPECT_EQ(output.text().find("Timer("), std::string::npos) << settings;
    }
}

// A judge reads its data-set settings once and judges any number of learner settings, each on its
// own: one that it leaves to the run (the schema refuses it, its tree type is unknown) hides nothing
// of the next one, a refusal does not stay for the next one, and each comes back as it was lent.
TEST(RunSettingsJudgeTest, JudgesEachLearnerOnItsOwnAndGivesItBack) {
    koML::RunSettingsJudge judge(koML::loadJson(learnFixture("u8-tt.json")), learnFixture("testSettings.json"));
    const auto learner = [](const std::string& forest, const std::string& treeType) {
        return R"({"mode": "classification", "reduction-strategy": "none", "grower-settings": {)"
               R"("forest-settings": {"type": "ClassicForest", )" + forest + R"(}, "tree-settings": {"type": ")" +
               treeType + R"(", "feature-proportion": 1.0, "max-depth": 4, "desired-leaf-size": 1}}})";
    };
    const std::string sound = R"("number-of-trees": 3, "sampling-proportion": 1.0)";
    const std::string noTrees = R"("number-of-trees": 0, "sampling-proportion": 1.0)";
    const std::string forest = "learner-settings/grower-settings/forest-settings: member ";
    const std::string refused = forest + "\"number-of-trees\" is 0: ";
    const std::pair<std::string, std::string> cases[] = {
        {learner(sound, "GreedyNarrow1D"), ""},
        {learner(noTrees, "GreedyNarrow1D"), refused},
        {R"({"mode": "classification"})", ""},
        {learner(noTrees, "NoTree"), ""},
        {learner(sound, "GreedyNarrow1D"), ""},
        {learner(R"("number-of-trees": 3, "sampling-proportion": -1.0)", "GreedyNarrow1D"),
         forest + "\"sampling-proportion\" is negative (-1)"},
        {learner(noTrees, "GreedyNarrow1D"), refused},
    };
    for (const auto& [text, message] : cases) {
        rapidjson::Document settings;
        settings.Parse(text.c_str());
        rapidjson::Document lent;
        lent.CopyFrom(settings, lent.GetAllocator());
        const tovanTest::tExitOutcome outcome = tovanTest::runCatchingExit([&] { judge.refuseUnsound(lent); });
        EXPECT_EQ(outcome.exited, !message.empty()) << text;
        EXPECT_EQ(outcome.message.value_or("").substr(0, message.size()), message) << text;
        EXPECT_TRUE(lent == settings) << text;
    }
}

// What the report of a cross-validation with the bool output "flag" says of each fold: the hold-out
// size (its "Positive" and "Negative" counts add up to it) and the (M)ROC-AUC figure as printed.
struct tFoldReport {
    std::uint64_t size = 0;
    std::string rocAuc;
};

std::vector<tFoldReport> foldReports(const std::string& report) {
    std::vector<tFoldReport> folds;
    std::istringstream lines(report);
    const std::regex classLine(" *(no|yes) +([0-9]+) +([0-9]+) .*");
    const std::regex rocAucLine(" +\\(M\\)ROC-AUC +([^ ]+) +");
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("hold-out partition: ") != std::string::npos) folds.emplace_back();
        if (folds.empty()) continue;
        if (std::regex_match(line, match, classLine)) folds.back().size += std::stoull(match[2]) + std::stoull(match[3]);
        if (std::regex_match(line, match, rocAucLine)) folds.back().rocAuc = match[1];
    }
    return folds;
}

TEST(CrossValidationTest, TenRowsInThreePartitionsGiveFoldsOfFourThreeAndThree) {
    tovanTest::CaptureStdout output;
    const koML::tLearningResult result = koML::learnFromSettings(learnFixture("bool-cv.json"), std::nullopt, true, true);
    std::vector<std::uint64_t> sizes;
    for (const tFoldReport& fold : foldReports(output.text())) sizes.push_back(fold.size);
    EXPECT_EQ(sizes, (std::vector<std::uint64_t>{4, 3, 3}));
    EXPECT_EQ(std::get<koML::tClassificationEvaluation>(result).accuracy, 1.0f);
    EXPECT_NE(output.text().find("  Average accuracy: 1.000000 ± 0.000000\n"), std::string::npos) << output.text();
}

// Every fold's (M)ROC-AUC enters the average, one that is not a number too. The classes of these
// 10 rows are told apart perfectly wherever a fold holds both; a fold of 3 rows may hold one
// class only, whose (M)ROC-AUC is not a number: the average is then not a number either.
TEST(CrossValidationTest, FoldRocAucsAllEnterTheAverage) {
    tovanTest::CaptureStdout output;
    const koML::tLearningResult result = koML::learnFromSettings(learnFixture("bool-cv.json"), std::nullopt, true, true);
    const std::vector<tFoldReport> folds = foldReports(output.text());
    ASSERT_EQ(folds.size(), 3u) << output.text();
    bool undefinedFold = false;
    for (const tFoldReport& fold : folds) {
        EXPECT_TRUE(fold.rocAuc == "1.000000" || fold.rocAuc == "nan") << fold.rocAuc;
        undefinedFold = undefinedFold || fold.rocAuc == "nan";
    }
    const std::string average = undefinedFold ? "nan ± nan" : "1.000000 ± 0.000000";
    EXPECT_NE(output.text().find("Average (M)ROC-AUC: " + average + "\n"), std::string::npos) << output.text();
    EXPECT_EQ(std::isnan(std::get<koML::tClassificationEvaluation>(result).rocAuc), undefinedFold);
}

// The saved model reads back and labels every row as the learned one did.
TEST(LearnFromSettingsTest, SavedModelReadsBack) {
    tovanTest::TempFolder temporary;
    // The train-and-test training file has no column "a"; the cross-validation settings ignore it,
    // since it separates the rows of a fold by chance and would not carry over to other rows.
    const std::pair<const char*, std::vector<std::string>> cases[] = {{"u8-tt.json", {"x"}},
                                                                      {"u8-cv.json", {"x"}}};
    for (const auto& [settings, inputNames] : cases) {
        const std::filesystem::path folder = temporary / settings;
        {
            tovanTest::CaptureStdout output;
            koML::learnFromSettings(learnFixture(settings), folder, true, false);
        }
        const rapidjson::Document summary = koML::loadJson(folder / "summary.json");
        const std::unique_ptr<koML::tMetadata> metadata = koML::readMetadata(folder / "metadata.json");
        std::unique_ptr<koML::Classifier<unsigned char>> classifier;
        {
            tovanTest::CaptureStdout output;
            classifier = koML::JsonToClassifier<unsigned char, 16u, true>().exec(
                koML::tJsonToInput{&folder, metadata.get(), &summary});
        }
        ASSERT_EQ(classifier->features->names, inputNames) << settings;
        const std::set<std::string> columns{"a", "x", "species"};
        const std::unique_ptr<koML::DataSet> data =
            koML::loadDataSet(*metadata, columns, "CSV", learnFixture("data.csv"));
        std::vector<const koML::Feature*> inputs;
        for (const std::string& name : inputNames) inputs.push_back(data->find(name));
        const std::vector<unsigned char>& labels = data->find("species")->data.values<unsigned char>();
        for (std::uint64_t row = 0; row < data->rowCount(); ++row) {
            EXPECT_EQ(classifier->predict(koML::readInstance(inputs, row)).first, labels[row]) << settings << row;
        }
    }
}

} // namespace
