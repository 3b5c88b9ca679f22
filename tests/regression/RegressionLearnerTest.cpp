/*
 * Checks how readRegressionLearner reads grower settings from JSON and how learnRegressor uses
 * them. growerSettings assembles the JSON from raw text fragments, so a test can put any text,
 * valid or not, into the feature proportion, the tree type and the forest members; learnerOf wraps
 * the result as learner settings. Named feature proportions are resolved against the feature
 * count, and absent numbers read as 0. Each unsound setting ends the process with a message that
 * starts with its JSON path. The last tests learn both forests on linear data and compare the
 * parallel compiled-forest evaluation with the sequential one.
 */
#include "support/RegressionFixture.h"
#include "support/ExitTest.h"

#include "regression/ErrorEvaluator.h"
#include "regression/RegressionLearner.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using tovanTest::linearProblem;
using tovanTest::parseJson;
using tovanTest::RegressionProblem;

// The feature proportion is pasted in unquoted. A name must therefore bring its own quotes, while
// a number goes in as written. The forest fragment is pasted inside the forest-settings braces.
std::string growerSettings(const std::string& featureProportion, const std::string& tree = "RdGreedyReg1D",
                           const std::string& forest = R"("type": "SimpleRegForest", "number-of-trees": 10,
                                                          "sampling-proportion": 1.0)") {
    // max-depth 64 and desired-leaf-size 4 are the same in every settings string built here.
    return R"({"tree-settings": {"type": ")" + tree + R"(", "max-depth": 64, "desired-leaf-size": 4,
               "feature-proportion": )" + featureProportion + R"(}, "forest-settings": {)" + forest + "}}";
}

// The path prefix that every forest-settings message starts with.
const std::string forestMember = "learner-settings/grower-settings/forest-settings: member ";
// The shared tail of both messages about a sampling proportion that leaves a tree no row.
const std::string noRow = " so the trees would have no row to grow on. Give a proportion above 0 (1 or more keeps "
                          "every row).";
const std::string noTrees = forestMember + "\"number-of-trees\" is 0: a forest without trees has nothing to predict "
                                           "with. Give 1 or more (an absent member reads as 0).";

// The learner settings around the grower settings.
rapidjson::Document learnerOf(const std::string& grower) { return parseJson(R"({"grower-settings": )" + grower + "}"); }

// Reads the settings for featureCount inputs and keeps only the resolved feature proportion.
float featureProportion(const std::string& value, std::size_t featureCount) {
    return koML::readRegressionLearner(learnerOf(growerSettings(value)), featureCount).tree.featureProportion;
}

TEST(RegressionGrowerSettings, NamedFeatureProportionsFollowTheFeatureCount) {
    // For 16 features: sqrt gives 4 / 16 = 0.25, log2 gives 4 / 16 = 0.25, log gives ln 16 / 16,
    // and golden gives 0.618034.
    EXPECT_FLOAT_EQ(featureProportion(R"("sqrt")", 16), 0.25f);
    EXPECT_FLOAT_EQ(featureProportion(R"("log2")", 16), 0.25f);
    EXPECT_FLOAT_EQ(featureProportion(R"("log")", 16), std::log(16.0f) / 16.0f);
    EXPECT_FLOAT_EQ(featureProportion(R"("golden")", 16), 0.618034f);
    // With one feature, sqrt gives sqrt(1) / 1 = 1, and a plain number below is taken as it
    // stands.
    EXPECT_FLOAT_EQ(featureProportion(R"("sqrt")", 1), 1.0f);
    // "log" of one feature is 0: every tree is one leaf.
    EXPECT_EQ(featureProportion(R"("log")", 1), 0.0f);
    EXPECT_FLOAT_EQ(featureProportion("0.5", 3), 0.5f);
    EXPECT_FLOAT_EQ(featureProportion("1", 3), 1.0f);
}

TEST(RegressionGrowerSettings, ReadsTheNumbersAndTreatsAbsentOnesAsZero) {
    const auto document = learnerOf(growerSettings(
        "0.3", "RdGreedyReg1D", R"("type": "SimpleOOBRegForest", "number-of-trees": 7, "sampling-proportion": 1)"));
    // The feature count of 4 plays no part here, since 0.3 is a number and not a name.
    const koML::tGrowerSettings settings = koML::readRegressionLearner(document, 4);
    EXPECT_EQ(settings.tree.maxDepth, 64u);
    EXPECT_EQ(settings.tree.desiredLeafSize, 4u);
    EXPECT_EQ(settings.forest.numberOfTrees, 7u);
    EXPECT_EQ(settings.forest.samplingProportion, 1.0f);
    // oob-proportion is absent from this JSON, so it reads as 0.
    EXPECT_EQ(settings.forest.oobProportion, 0.0f);
}

TEST(RegressionGrowerSettings, RefusesUnknownNamesAndUnsoundSettingsInReadingOrder) {
    const struct {
        std::string settings;
        std::string message;
    } cases[] = {
        {growerSettings(R"("Sqrt")", "Nope"), "Unknown feature_proportion settings: Sqrt"},
        {R"({"tree-settings": {"type": "RdGreedy1D", "feature-proportion": 0.5}})",
         "Unknown tree grower settings: RdGreedy1D"},
        {growerSettings("0.5", "RdGreedyReg1D", R"("type": "SimpleForest", "number-of-trees": 0)"),
         "Unknown forest grower settings: SimpleForest"},
        {growerSettings("0.5", "RdGreedyReg1D", R"("type": "SimpleRegForest")"), noTrees},
        {growerSettings("0.5", "RdGreedyReg1D", R"("type": "SimpleRegForest", "number-of-trees": 0)"), noTrees},
        {growerSettings("-0.5"), "learner-settings/grower-settings/tree-settings: member \"feature-proportion\" is "
                                 "negative (-0.5): a share of the input features cannot be below 0. Give 0 or more."},
        {growerSettings("0.5", "RdGreedyReg1D",
                        R"("type": "SimpleRegForest", "number-of-trees": 2, "sampling-proportion": -1.0)"),
         forestMember + "\"sampling-proportion\" is negative (-1): a share of the rows cannot be below 0. Give 0 or "
                        "more."},
        // A feature proportion that selects no feature gives trees of one leaf.
        {growerSettings("0.0", "RdGreedyReg1D", R"("type": "SimpleRegForest", "number-of-trees": 2,
                                                  "sampling-proportion": 1.0)"),
         ""},
        // An absent proportion reads as 0 and leaves the trees no row.
        {growerSettings("0.5", "RdGreedyReg1D", R"("type": "SimpleRegForest", "number-of-trees": 2)"),
         forestMember + "\"sampling-proportion\" is 0: each tree of \"SimpleRegForest\" would draw no row (an "
                        "absent member reads as 0)," + noRow},
        {growerSettings("0.5", "RdGreedyReg1D",
                        R"("type": "SimpleRegForest", "number-of-trees": 2, "sampling-proportion": 0.001)"),
         forestMember + "\"sampling-proportion\" is 0.001: each tree of \"SimpleRegForest\" would draw on average "
                        "0.167 of the 167 training rows," + noRow},
        // The out-of-bag forest grows each tree on the rows outside its share.
        {growerSettings("0.5", "RdGreedyReg1D",
                        R"("type": "SimpleOOBRegForest", "number-of-trees": 2, "sampling-proportion": 1.0,
                           "oob-proportion": 2)"),
         forestMember + "\"oob-proportion\" is 2: each tree of \"SimpleOOBRegForest\" grows on the rows outside its "
                        "out-of-bag share, and this share leaves it none. Give a share below 1."},
        {growerSettings("0.5", "RdGreedyReg1D",
                        R"("type": "SimpleRegForest", "number-of-trees": 2, "sampling-proportion": 1.0,
                           "oob-proportion": 2)"),
         ""},
    };
    for (const auto& c : cases) {
        // {4, 167} gives 4 input features and the 167 training rows that the sampling messages
        // quote: 0.001 * 167 = 0.167 rows per tree on average. Only the first unsound member met
        // is reported. In the first case, the unknown proportion name therefore wins over the
        // unknown tree type "Nope".
        const std::string outcome =
            tovanTest::exitMessage([&] { koML::readRegressionLearner(learnerOf(c.settings), {4, 167}); });
        // exitMessage yields "<returned without exiting>" when the call returns, and the
        // empty-message cases expect exactly that. oob-proportion 2 ends the process under
        // SimpleOOBRegForest, while the same member under SimpleRegForest lets the reader return.
        EXPECT_EQ(outcome, c.message.empty() ? "<returned without exiting>" : c.message) << c.settings;
    }
}

TEST(LearnRegressor, RefusesAProblemWithoutInputFeatures) {
    // Only targets are given, so the problem has no input column.
    RegressionProblem<float> problem({1, 2, 3});
    koML::ValuedDataSet<float> view = problem.view();
    const auto learner = parseJson(R"({"grower-settings": )" + growerSettings("0.5") + "}");
    // With an input count of 0, reading the settings exits before any learning happens.
    EXPECT_EXIT_MESSAGE(koML::readRegressionLearner(learner, view.features->inputs.size()),
                        "The data set has no input features.");
}

TEST(LearnRegressor, LearnsALinearTargetWellOnUnseenRows) {
    // Both forests, whatever the draws: the errors are far below the target's variance (about 130).
    for (const char* forest : {"SimpleRegForest", "SimpleOOBRegForest"}) {
        // A separate 500-row problem serves as the held-out set for the model learnt on the 1500
        // rows.
        RegressionProblem<double> training = linearProblem<double>(1500, 1);
        RegressionProblem<double> testing = linearProblem<double>(500, 2);
        koML::ValuedDataSet<double> view = training.view();
        const auto learner = parseJson(R"({"grower-settings": )" +
                                       growerSettings("1.0", "RdGreedyReg1D",
                                                      std::string(R"("type": ")") + forest +
                                                          R"(", "number-of-trees": 40, "sampling-proportion": 1.0,
                                                          "oob-proportion": 0.2)") +
                                       "}");
        // Learns with settings read for 2 inputs, and the model keeps the training view's feature
        // names.
        const std::unique_ptr<koML::Regressor<double>> model =
            koML::learnRegressor<double, 16u, false>(koML::readRegressionLearner(learner, 2), view);
        EXPECT_EQ(model->featureTable().names, (std::vector<std::string>{"x1", "x2"}));
        const koML::ValuedDataSet<double> unseen = testing.view();
        // The parallel evaluator walks the compiled forest. The pointer comparison below uses
        // evaluateErrors on the same model and rows.
        const koML::tErrorEvaluation e = koML::ErrorEvaluator<double, 16u>().exec({model.get(), &unseen});
        EXPECT_GT(e.r2, 0.9f) << forest;
        EXPECT_GT(e.r2Adjusted, 0.9f) << forest;
        // The evaluation walks the compiled forest over the view's columns; the pointer walk of the
        // trees, row by row, gives the same figures exactly.
        ASSERT_NE(model->compiledForest(), nullptr);
        const koML::tErrorEvaluation pointer = koML::evaluateErrors<double>({model.get(), &unseen});
        // Comparing bit patterns demands exact equality, and it also counts two NaNs with the same
        // bits as equal, which operator== on floats would not.
        auto bits = [](const koML::tErrorEvaluation& f) {
            return std::vector<std::uint32_t>{std::bit_cast<std::uint32_t>(f.mse), std::bit_cast<std::uint32_t>(f.mae),
                                              std::bit_cast<std::uint32_t>(f.r2), std::bit_cast<std::uint32_t>(f.r2Adjusted),
                                              std::bit_cast<std::uint32_t>(f.rmsle)};
        };
        EXPECT_EQ(bits(e), bits(pointer)) << forest;
    }
}

} // namespace
