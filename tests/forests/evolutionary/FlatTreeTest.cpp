/*
 * Checks that tFlatTree, the pre-order flat form of a classification tree, keeps each split's
 * condition and turns back into the same compact tree, over a six-input problem with float,
 * nominal u8, double, nominal bool, numerical u8 and void inputs. Small trees come from the local
 * leaf and split helpers, are flattened against one shared feature table, and are compared through
 * the token form from EaTestSupport. The first test fixes which flat test each attribute and
 * condition kind gets. The second rewrites conditions with setCondition, including ones of more or
 * fewer words, then rebuilds a copy with appendCopy and setSecond.
 */
#include "EaTestSupport.h"
#include "forests/evolutionary/FlatTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace eaTest;
using koML::DataValue;
using koML::tClassificationNode;
using Node = std::unique_ptr<tClassificationNode>;
namespace ea = koML::ea;
using ea::tFlatTest;

// Copies the weights into a leaf of as many classes; an empty vector gives a leaf of zero classes,
// which the first test uses as its second child.
Node leaf(std::vector<float> weights) {
    koML::tClassificationLeaf leaf;
    leaf.classCount = weights.size();
    leaf.classWeights = std::make_unique<float[]>(weights.size());
    std::copy(weights.begin(), weights.end(), leaf.classWeights.get());
    return std::make_unique<tClassificationNode>(std::in_place_index<2>, std::move(leaf));
}
Node split(std::uint64_t feature, koML::SplitCondition condition, float weight, Node first, Node second) {
    return std::make_unique<tClassificationNode>(std::make_unique<koML::tClassificationSplit>(
        feature, std::move(condition), weight, std::move(first), std::move(second)));
}
koML::SplitCondition threshold(DataValue value) { return koML::makeThresholdCondition(value); }
koML::SplitCondition set(std::vector<bool> bits) { return koML::makeValueSetCondition(std::move(bits)); }

// Inputs: f0 f32, f1 nominal u8 of 70 values (two words of codes), f2 f64, f3 nominal bool, f4
// numerical u8, f5 void.
struct tSixFeatures {
    // The one value per input only fills the single row; the table is built last, from the io of
    // every input and the output declared above.
    tSixFeatures() : problem(1) {
        problem.input<float>(greedyTest::numerical<float>("f0", 0.0f, 10.0f), {0.0f});
        problem.input<unsigned char>(greedyTest::nominal<unsigned char>("f1", 70), {0});
        problem.input<double>(greedyTest::numerical<double>("f2", 0.0, 10.0), {0.0});
        problem.input<bool>(greedyTest::nominal<bool>("f3", 2), {false});
        problem.input<unsigned char>(greedyTest::numerical<unsigned char>("f4", 0, 9), {0});
        problem.voidInput("f5");
        problem.output<unsigned char>(2, {0});
        table = koML::makeFeatureTable(problem.io);
    }
    greedyTest::tProblem problem;
    std::unique_ptr<koML::tFeatureTable> table;
};

// Sets every `every`-th bit from bit 0: bits(70, 3) sets bits 0, 3, ..., 69, which is 24 of 70,
// and bits(3, 1) sets all three.
std::vector<bool> bits(std::size_t count, std::size_t every) {
    std::vector<bool> result(count);
    for (std::size_t i = 0; i < count; i += every) result[i] = true;
    return result;
}

// Each split alone over two leaves: its test, and the compact tree back unchanged (feature, condition,
// score, leaves of any length).
TEST(EaFlatTree, EverySplitKeepsItsConditionAndGetsTheTestOfItsAttribute) {
    const tSixFeatures six;
    struct tCase {
        std::uint64_t feature;
        koML::SplitCondition condition;
        tFlatTest test;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<tCase> cases;
    cases.push_back({0, threshold(DataValue(2.5f)), tFlatTest::thresholdF32});
    cases.push_back({0, threshold(DataValue(nan)), tFlatTest::thresholdF32});
    cases.push_back({1, set(bits(70, 3)), tFlatTest::setU8});
    cases.push_back({2, threshold(DataValue(-7.25)), tFlatTest::thresholdF64});
    cases.push_back({3, set({false, true}), tFlatTest::setBool});
    // What the attribute tests itself: other thresholds, a void feature, mismatched kinds, a missing
    // set, a feature beyond the table.
    cases.push_back({4, threshold(DataValue(static_cast<unsigned char>(4))), tFlatTest::other});
    cases.push_back({5, threshold(DataValue(0.0f)), tFlatTest::other});
    cases.push_back({0, threshold(DataValue(2.5)), tFlatTest::other});
    cases.push_back({0, set({true}), tFlatTest::other});
    cases.push_back({1, threshold(DataValue(1.0f)), tFlatTest::other});
    cases.push_back({1, koML::SplitCondition(std::in_place_index<1>), tFlatTest::other});
    cases.push_back({9, threshold(DataValue(1.0f)), tFlatTest::other});
    for (tCase& c : cases) {
        const std::string text = conditionText(c.condition);
        const Node tree = split(c.feature, c.condition, 0.125f, leaf({1, 0, 2}), leaf({}));
        const ea::tFlatTree flatTree = flat(*tree, *six.table);
        ASSERT_EQ(flatTree.size(), 3u) << text;
        EXPECT_EQ(flatTree[0].test, c.test) << text;
        // The flat layout is split, first leaf, second leaf at positions 0, 1, 2, so the split's
        // second child is at 2.
        EXPECT_EQ(flatTree[0].second, 2u) << text;
        // The weights {1, 0, 2} peak at class 2, so the flat leaf at position 1 holds 2.
        EXPECT_EQ(flatTree[1].feature, 2u) << "a leaf predicts its first maximum";
        // The round trip must give the same tokens, including the NaN threshold and the zero-class
        // leaf.
        EXPECT_EQ(tokensOf(flatTree).tokens, tokensOf(*tree).tokens) << text;
    }
}

TEST(EaFlatTree, ANewConditionReplacesTheOldOneInPlaceOrBeside) {
    const tSixFeatures six;
    // Pre-order positions: 0 is the root set split, 1 the threshold split, 2 and 3 its leaves, 4
    // the second set split, 5 and 6 its leaves, so 0, 1 and 4 are the splits.
    const Node tree = split(1, set(bits(70, 2)), 0.5f, split(0, threshold(DataValue(1.0f)), 0.25f, leaf({1}), leaf({2})),
                            split(1, set(bits(70, 5)), 0.75f, leaf({3}), leaf({4})));
    ea::tFlatTree flatTree = flat(*tree, *six.table);
    const std::vector<std::pair<std::size_t, koML::SplitCondition>> changes{
        {0, set(bits(70, 7))},          // as many words: in place
        {0, set(bits(3, 1))},           // fewer words: beside
        {0, set(bits(130, 11))},        // more words
        {1, threshold(DataValue(9.5f))},
        {1, set({true})},               // a kind its attribute does not test
        {1, threshold(DataValue(4.0f))},
        {4, set(bits(70, 1))}};
    // Changes apply in turn to one flat tree: position 0 goes from 70 bits (two words) to 3 bits
    // (one word) to 130 bits (three words), and position 1 switches between thresholds and a set.
    for (const auto& [position, condition] : changes) {
        flatTree.setCondition(position, condition, *six.table);
        EXPECT_EQ(conditionText(flatTree.condition(position)), conditionText(condition)) << position;
    }
    // The other splits kept theirs, and a copy keeps every one.
    EXPECT_EQ(conditionText(flatTree.condition(4)), conditionText(set(bits(70, 1))));
    EXPECT_EQ(conditionText(flatTree.condition(0)), conditionText(set(bits(130, 11))));
    ea::tFlatTree copy;
    // Copying nodes in order keeps their positions; the second-child position of each of the three
    // splits is then taken from the original.
    for (std::size_t p = 0; p < flatTree.size(); ++p) copy.appendCopy(flatTree, p);
    copy.setSecond(0, flatTree[0].second);
    copy.setSecond(1, flatTree[1].second);
    copy.setSecond(4, flatTree[4].second);
    EXPECT_EQ(tokensOf(copy).tokens, tokensOf(flatTree).tokens);
}

} // namespace
