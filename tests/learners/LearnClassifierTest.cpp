/*
 * Tests that learnClassifier, fed learner settings read from JSON by readClassificationLearner,
 * either grows a forest directly or splits the labels into one-vs-rest or one-vs-one sub-problems,
 * as chosen by "reduction-strategy". Settings text is built with growerSettings and
 * learnerSettings, and learnFromJson parses it and learns in one step. The resulting classifier is
 * then inspected by downcasting it to the expected forest type, by its accuracy on the rows it
 * learned from, and by the class weights in the leaves of depth-0 trees. Exit tests check the
 * messages for bad settings, and captured stdout checks the verbose announcements.
 */
#include "LearnersTestSupport.h"
#include "classifiers/ClassifierTestSupport.h"
#include "classifiers/ForestClassifier.h"
#include "classifiers/OvoForestClassifier.h"
#include "classifiers/OvrForestClassifier.h"
#include "learners/LearnClassifier.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace tovanTest;
using u8 = unsigned char;

// Every tree sees every row, so that the accuracy figures below hold for every draw: a sampling
// proportion of 4 keeps all rows of every class up to 4 times as heavy as the lightest one in a
// class-balanced sample, and the simple forest keeps all rows from a proportion of 1.
const std::string classic = growerSettings("ClassicForest", "GreedyNarrow1D", "\"max-depth\": 20, \"desired-leaf-size\": 1",
                                           "\"number-of-trees\": 5, \"sampling-proportion\": 4.0");
// The defaults apply here: GreedyNarrow1D trees of depth 20 and leaves of 1, and 5 trees sampling
// a proportion of 1.0.
const std::string simple = growerSettings("SimpleForest");

// "None" differs from "none" only in case and is still refused, an empty string is refused too,
// and a missing member fails in the reader with its own message.
TEST(LearnClassifier, ReductionStrategyIsMatchedWholeAndCaseSensitively) {
    const tSeparableFixture fixture;
    const auto view = fixture.view();
    EXPECT_EXIT_MESSAGE((learnFromJson<u8, 16u, false>(learnerSettings(classic, "None"), *view)),
                        "Unknown reduction strategy: None");
    EXPECT_EXIT_MESSAGE((learnFromJson<u8, 16u, false>(learnerSettings(classic, ""), *view)),
                        "Unknown reduction strategy: ");
    EXPECT_EXIT_MESSAGE((learnFromJson<u8, 16u, false>(learnerSettings(classic, std::nullopt), *view)),
                        "learner-settings: member \"reduction-strategy\" is missing or not a string.");
}

// With bool labels the strategy is never consulted, not even an unknown or missing one. The data
// puts x 1..3 in class 0 and x 7..9 in class 1.
TEST(LearnClassifier, BoolLabelsAreAlwaysLearnedDirectly) {
    const tLabelledData<bool> data({1, 2, 3, 7, 8, 9}, {0, 0, 0, 1, 1, 1}, 2);
    const auto view = data.view();
    for (const std::optional<std::string>& strategy :
         {std::optional<std::string>("one-vs-one"), std::optional<std::string>("whatever"), std::optional<std::string>()}) {
        auto classifier = learnFromJson<bool, 1u, false>(learnerSettings(classic, strategy), *view);
        EXPECT_NE(dynamic_cast<koML::ForestClassifier<bool>*>(classifier.get()), nullptr);
        EXPECT_EQ((trainingAccuracy<bool>(*classifier, *view)), 1.0);
    }
}

// With "none", BinGN1D is refused for u8 labels. Each reduction hands the grower bool sub-problems
// instead, which it accepts.
TEST(LearnClassifier, BinGN1DIsRefusedForU8ButServesTheReductions) {
    const tSeparableFixture fixture;
    const auto view = fixture.view();
    const std::string settings = growerSettings("ClassicForest", "BinGN1D", "\"max-depth\": 20, \"desired-leaf-size\": 1",
                                                "\"number-of-trees\": 5, \"sampling-proportion\": 4.0");
    EXPECT_EXIT_MESSAGE((learnFromJson<u8, 16u, false>(learnerSettings(settings, "none"), *view)),
                        "BinGN1D can only grow binary classifier.");

    auto ovr = learnFromJson<u8, 16u, false>(learnerSettings(settings, "one-vs-rest"), *view);
    const auto& rest = dynamic_cast<const koML::OvrForestClassifier<u8>&>(*ovr);
    // One sub-classifier per colour, each a plain bool forest.
    ASSERT_EQ(rest.classifiers.size(), 3u);
    for (const auto& sub : rest.classifiers) EXPECT_NE(dynamic_cast<koML::ForestClassifier<bool>*>(sub.get()), nullptr);
    EXPECT_EQ((trainingAccuracy<u8>(*ovr, *view)), 1.0);

    auto ovo = learnFromJson<u8, 16u, false>(learnerSettings(settings, "one-vs-one"), *view);
    const auto& pairs = dynamic_cast<const koML::OvoForestClassifier<u8>&>(*ovo);
    // The class count is 3, so the pairs number 3 * 2 / 2 = 3.
    EXPECT_EQ(pairs.dimension, 3u);
    EXPECT_EQ(pairs.classifiers.size(), 3u);
    EXPECT_EQ((trainingAccuracy<u8>(*ovo, *view)), 1.0);
}

// N is passed on to learnClassifier untouched; the test checks that both 1 and 16 give perfect
// accuracy.
template <unsigned N>
void expectSeparated(const std::string& forest, const std::string& strategy) {
    const tSeparableFixture fixture;
    const auto view = fixture.view();
    // The snapshot taken before learning must equal one taken afterwards, so learning must leave
    // the view unchanged.
    const tViewSnapshot<u8> before(*view);
    const std::string& settings = forest == std::string("ClassicForest") ? classic : simple;
    auto classifier = learnFromJson<u8, N, false>(learnerSettings(settings, strategy), *view);
    EXPECT_EQ((trainingAccuracy<u8>(*classifier, *view)), 1.0) << forest << " " << strategy << " N = " << N;
    EXPECT_EQ(tViewSnapshot<u8>(*view), before) << forest << " " << strategy;
    // The learned classifier keeps the input feature names in the problem's order.
    EXPECT_EQ(classifier->features->names, (std::vector<std::string>{"x", "y"}));
}

TEST(LearnClassifier, ClassicAndSimpleForestsSeparateTheFixtureUnderEveryStrategy) {
    for (const char* forest : {"ClassicForest", "SimpleForest"}) {
        for (const char* strategy : {"none", "one-vs-rest", "one-vs-one"}) {
            expectSeparated<1u>(forest, strategy);
            expectSeparated<16u>(forest, strategy);
        }
    }
}

template <class T>
class LearnEveryLabelType : public ::testing::Test {};
TYPED_TEST_SUITE(LearnEveryLabelType, LabelTypes);

TYPED_TEST(LearnEveryLabelType, SeparatesThreeBandsOfX) {
    // bool has only two values, so that label type gets a two-class version of the same data.
    constexpr bool twoClasses = std::is_same_v<TypeParam, bool>;
    std::vector<float> xs;
    std::vector<std::uint64_t> labels;
    // The x values r / 3 form bands: classes r / 10 give 0..3, 3.33..6.33 and 6.67..9.67. For bool
    // the split falls at r = 15, x = 5.
    for (int r = 0; r < 30; ++r) {
        xs.push_back(static_cast<float>(r) / 3.0f);
        labels.push_back(twoClasses ? (r < 15 ? 0 : 1) : static_cast<std::uint64_t>(r / 10));
    }
    const tLabelledData<TypeParam> data(xs, labels, twoClasses ? 2 : 3);
    const auto view = data.view();
    for (const char* strategy : {"none", "one-vs-rest", "one-vs-one"}) {
        auto classifier = learnFromJson<TypeParam, 16u, false>(learnerSettings(classic, strategy), *view);
        EXPECT_EQ((trainingAccuracy<TypeParam>(*classifier, *view)), 1.0) << strategy;
    }
}

// One tree of depth 0 on every row: each sub-classifier's only leaf shows its problem's class weights.
const std::string wholeViewLeaves = growerSettings("SimpleForest", "GreedyNarrow1D",
                                                   "\"max-depth\": 0, \"desired-leaf-size\": 1",
                                                   "\"number-of-trees\": 1, \"sampling-proportion\": 1.0");

// A depth-0 tree's root is itself a leaf, held as alternative 2 of the node variant. Its
// classCount weights are copied out; at(0) throws if the forest has no tree.
std::vector<float> onlyLeaf(const koML::Classifier<bool>& classifier) {
    const auto& forest = dynamic_cast<const koML::ForestClassifier<bool>&>(classifier);
    const auto& leaf = std::get<2>(*forest.trees.at(0).root);
    return std::vector<float>(leaf.classWeights.get(), leaf.classWeights.get() + leaf.classCount);
}

TEST(LearnClassifier, OneVsRestCarriesWeightsAndOneVsOneCountsRowsOfItsPair) {
    // Four classes, the last without rows; weights 2.5, 1, 1, 0.5.
    const tLabelledData<unsigned int> data({1, 2, 3, 4}, {0, 1, 1, 2}, 4);
    // Row weights per row: x=1 (class 0) 2.5, x=2 and x=3 (class 1) 1 each, x=4 (class 2) 0.5, for
    // a total of 5.
    const auto view = data.view({2.5f, 1.0f, 1.0f, 0.5f});

    auto ovr = learnFromJson<unsigned int, 1u, false>(learnerSettings(wholeViewLeaves, "one-vs-rest"), *view);
    const auto& rest = dynamic_cast<const koML::OvrForestClassifier<unsigned int>&>(*ovr);
    // Each entry is {weight of the other classes, weight of class i}. For class 1 that is 5 - 2 =
    // 3 and 1 + 1 = 2. Class 3 has no rows, so it gets {5, 0}.
    const std::vector<std::vector<float>> restWeights = {{2.5f, 2.5f}, {3.0f, 2.0f}, {4.5f, 0.5f}, {5.0f, 0.0f}};
    ASSERT_EQ(rest.classifiers.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(onlyLeaf(*rest.classifiers[i]), restWeights[i]) << i;

    auto ovo = learnFromJson<unsigned int, 1u, false>(learnerSettings(wholeViewLeaves, "one-vs-one"), *view);
    const auto& pairs = dynamic_cast<const koML::OvoForestClassifier<unsigned int>&>(*ovo);
    // (1,0), (2,0), (2,1), (3,0), (3,1), (3,2): "false" counts class i, "true" class j, weight 1 each.
    const std::vector<std::vector<float>> pairWeights = {{2, 1}, {1, 1}, {1, 2}, {0, 1}, {0, 2}, {0, 1}};
    ASSERT_EQ(pairs.dimension, 4u);
    ASSERT_EQ(pairs.classifiers.size(), 6u);
    for (std::size_t p = 0; p < 6; ++p) EXPECT_EQ(onlyLeaf(*pairs.classifiers[p]), pairWeights[p]) << p;
}

TEST(LearnClassifier, OneVsRestSumsWeightsWithoutLosingSmallOnes) {
    // 1 + 1000 x 1e-8 summed in single precision stays 1; the sub-problem's sums do not lose them.
    std::vector<float> xs(1001, 1.0f);
    std::vector<std::uint64_t> labels(1001, 1);
    std::vector<float> rowWeights(1001, 1e-8f);
    labels[0] = 0;
    rowWeights[0] = 1.0f;
    const tLabelledData<u8> data(xs, labels, 3);
    auto ovr = learnFromJson<u8, 1u, false>(learnerSettings(wholeViewLeaves, "one-vs-rest"),
                                                    *data.view(rowWeights));
    const auto& rest = dynamic_cast<const koML::OvrForestClassifier<u8>&>(*ovr);
    // Class 2 has no rows, so its "rest" side holds every row. Weight [0] must be 1 + 1e-5. Adding
    // 1e-8 to 1 one row at a time in float would stay at 1, since 1e-8 is under half the float
    // spacing near 1.
    EXPECT_GT(onlyLeaf(*rest.classifiers[2])[0], 1.0f);
}

TEST(LearnClassifier, EmptyViewAndClassesWithoutRowsStillGetTheirSubClassifiers) {
    // No rows but 3 classes: one-vs-rest still gives 3 sub-classifiers and one-vs-one gives 3
    // pairs.
    const tLabelledData<unsigned short> data({}, {}, 3);
    const auto view = data.view();
    auto ovr = learnFromJson<unsigned short, 1u, false>(learnerSettings(wholeViewLeaves, "one-vs-rest"), *view);
    EXPECT_EQ(dynamic_cast<const koML::OvrForestClassifier<unsigned short>&>(*ovr).classifiers.size(), 3u);
    auto ovo = learnFromJson<unsigned short, 1u, false>(learnerSettings(wholeViewLeaves, "one-vs-one"), *view);
    EXPECT_EQ(dynamic_cast<const koML::OvoForestClassifier<unsigned short>&>(*ovo).classifiers.size(), 3u);
}

// The lines of the captured output that are not progress-bar drawings.
std::vector<std::string> textLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);)
        if (line.find('[') == std::string::npos) lines.push_back(line);
    return lines;
}

TEST(LearnClassifier, VerboseReductionsAnnounceEachSubProblemBeforeItsBar) {
    const tSeparableFixture fixture;
    const auto view = fixture.view();
    ::testing::internal::CaptureStdout();
    learnFromJson<u8, 16u, true>(learnerSettings(classic, "one-vs-rest"), *view);
    const std::string rest = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(textLines(rest),
              (std::vector<std::string>{"red vs the rest...", "green vs the rest...", "blue vs the rest..."}));
    // rfind with position 0 matches only at the start. The output must begin with the first
    // announcement, then a newline, a carriage return and the bar.
    EXPECT_EQ(rest.rfind("red vs the rest...\n\r[", 0), 0u) << rest;

    ::testing::internal::CaptureStdout();
    learnFromJson<u8, 16u, true>(learnerSettings(classic, "one-vs-one"), *view);
    const std::string one = ::testing::internal::GetCapturedStdout();
    // Pairs are announced in the order (1,0), (2,0), (2,1), using the class names from the
    // fixture's metadata.
    EXPECT_EQ(textLines(one), (std::vector<std::string>{"green vs red...", "blue vs red...", "blue vs green..."}));

    ::testing::internal::CaptureStdout();
    learnFromJson<u8, 16u, false>(learnerSettings(classic, "one-vs-one"), *view);
    // With verbose off, learning writes nothing to stdout.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

} // namespace
