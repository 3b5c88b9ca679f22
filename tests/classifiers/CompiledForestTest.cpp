/*
 * Checks that a forest's compiled form gives, bit for bit, the same per-row class sums as the
 * pointer-walking classifier, that it refuses at compile or bind time what it cannot represent,
 * and that a value code outside a value set ends the run. Each test follows the same order of
 * calls: compile (directly, or through makeForestClassifier and compiledForest()), then
 * bindColumns on the column pointers, then walk or walkInParallel with the bound result and row
 * indices. A null compile result or an empty bind result is how refusal shows.
 */
#include "ClassifierTestSupport.h"
#include "../support/ExitTest.h"
#include "../support/MixedColumns.h"

#include "classifiers/ForestClassifier.h"
#include "trees/CompiledForest.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <random>

namespace {

using namespace koML;
using tovanTest::tMixedData;

// A random tree of at most `depth` levels with leaves of `width` weights (negative zero and
// zero weights included).
std::unique_ptr<tClassificationNode> randomTree(const tMixedData& data, std::size_t width, int depth,
                                                std::mt19937_64& draw) {
    // Each weight draws a kind from 0 to 5: kind 0 gives +0, kind 1 gives -0, the rest give (draw
    // % 1000) / 37, so a draw of 74 gives 2.0. Both signed zeros are present so that the bitwise
    // comparison below can catch a sign lost in summing.
    auto makeLeaf = [width](std::mt19937_64& d) {
        std::vector<float> weights(width);
        for (float& w : weights) {
            const auto kind = d() % 6;
            w = kind == 0 ? 0.0f : kind == 1 ? -0.0f : static_cast<float>(d() % 1000) / 37.0f;
        }
        return tovanTest::leaf(weights);
    };
    // Wraps the split in the node variant's index-1 alternative, the form the pointer walk and the
    // compiler both read.
    auto makeSplit = [](std::size_t feature, SplitCondition condition, std::unique_ptr<tClassificationNode> first,
                        std::unique_ptr<tClassificationNode> second) {
        return std::make_unique<tClassificationNode>(
            std::in_place_index<1>,
            std::make_unique<tClassificationSplit>(feature, std::move(condition), 0.0f, std::move(first), std::move(second)));
    };
    // Tree shape and feature choice come from the shared helper, which calls back into these two
    // builders.
    return tovanTest::randomTree<tClassificationNode>(data, depth, draw, makeLeaf, makeSplit);
}

// Compares raw bit patterns rather than floats, so -0 and +0 count as different and NaNs can
// compare equal.
std::vector<std::uint32_t> bitsOf(std::span<const float> values) {
    std::vector<std::uint32_t> bits;
    for (float v : values) bits.push_back(std::bit_cast<std::uint32_t>(v));
    return bits;
}

// Twelve rounds with leaf width 1 + round % 4 (round 0 gives 1, round 3 gives 4), 1 to 20 trees of
// depth 1 to 9, and unit tree weights every third round, otherwise weights of k / 7.
TEST(CompiledForest, GivesThePointerWalksSumsBitForBitOnRandomForestsOfEveryFeatureType) {
    std::mt19937_64 draw(2027);
    for (int round = 0; round < 12; ++round) {
        tMixedData data(draw);
        const std::size_t width = 1 + round % 4;
        std::vector<tWeightedClassificationTree> trees(1 + draw() % 20);
        for (auto& tree : trees) {
            tree.root = randomTree(data, width, 1 + static_cast<int>(draw() % 9), draw);
            tree.weight = round % 3 == 0 ? 1.0f : static_cast<float>(draw() % 100) / 7.0f;
        }
        // The compiled form comes from a built classifier here; a null pointer fails the round at
        // once.
        const auto forest = makeForestClassifier<unsigned char>(data.table(), std::move(trees));
        const tCompiledForest* compiled = forest->compiledForest();
        ASSERT_NE(compiled, nullptr);
        const std::vector<const Feature*> columns = data.columns();
        const auto bound = compiled->bindColumns(columns);
        ASSERT_TRUE(bound.has_value());

        const std::vector<std::uint64_t> rows = tovanTest::mixedRowList(draw);
        // The result holds rows.size() * width floats, with row i's sums starting at i * width.
        const std::vector<float> sums = compiled->walkInParallel(*bound, rows);
        ASSERT_EQ(sums.size(), rows.size() * width);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The reference reads the same row through the same columns and sums through the
            // pointer walk.
            const tClassWeights expected = forest->getDistribution(readInstance(columns, rows[i]));
            ASSERT_EQ(bitsOf(std::span<const float>(sums.data() + i * width, width)),
                      bitsOf(std::span<const float>(std::begin(expected), expected.size())))
                << "round " << round << ", row " << rows[i];
        }
    }
}

TEST(CompiledForest, LeavesToThePointerFormWhatItDoesNotTake) {
    std::mt19937_64 draw(7);
    tMixedData data(draw);
    auto table = data.table();
    // Compiles one tree of weight 1 straight from the table, without building a classifier.
    auto forestOf = [&](std::unique_ptr<tClassificationNode> root) {
        std::vector<tWeightedClassificationTree> trees(1);
        trees[0].root = std::move(root);
        trees[0].weight = 1.0f;
        return tCompiledForest::compile(*table, trees);
    };
    // The first leaf is always {1, 2}; only the second leaf varies, so leaves of unequal length
    // can be tested.
    auto splitOn = [](std::uint64_t feature, SplitCondition condition, std::vector<float> second) {
        auto split = std::make_unique<tClassificationSplit>(feature, std::move(condition), 0.0f, tovanTest::leaf({1, 2}),
                                                            tovanTest::leaf(std::move(second)));
        return std::make_unique<tClassificationNode>(std::in_place_index<1>, std::move(split));
    };
    // The baseline, a float threshold on feature 0 with equal leaves, compiles, so each null below
    // comes from the one thing changed.
    EXPECT_NE(forestOf(splitOn(0, makeThresholdCondition(DataValue(1.0f)), {3, 4})), nullptr);
    // A double threshold on a float feature, a value set on a numerical one, a threshold on a
    // nominal one, leaves of unequal lengths and a feature beyond the table.
    EXPECT_EQ(forestOf(splitOn(0, makeThresholdCondition(DataValue(1.0)), {3, 4})), nullptr);
    EXPECT_EQ(forestOf(splitOn(5, makeValueSetCondition({true}), {3, 4})), nullptr);
    EXPECT_EQ(forestOf(splitOn(2, makeThresholdCondition(DataValue(static_cast<unsigned char>(1))), {3, 4})), nullptr);
    EXPECT_EQ(forestOf(splitOn(0, makeThresholdCondition(DataValue(1.0f)), {3, 4, 5})), nullptr);
    EXPECT_EQ(forestOf(splitOn(99, makeThresholdCondition(DataValue(1.0f)), {3, 4})), nullptr);

    // Columns of another type than a node compares are refused at binding.
    const auto compiled = forestOf(splitOn(1, makeThresholdCondition(DataValue(0.5)), {3, 4}));
    ASSERT_NE(compiled, nullptr);
    std::vector<const Feature*> columns = data.columns();
    EXPECT_TRUE(compiled->bindColumns(columns).has_value());
    // After the swap the node on feature 1 meets a column of another type, and binding must return
    // no value.
    std::swap(columns[0], columns[1]);
    EXPECT_FALSE(compiled->bindColumns(columns).has_value());
}

// Code 4 lies beyond a value set of 3 entries, so the walk must exit with the same message the
// attribute test gives.
TEST(CompiledForest, ACodeBeyondItsValueSetEndsTheRunAsTheAttributeTestDoes) {
    std::mt19937_64 draw(3);
    tMixedData data(draw);
    auto table = data.table();
    std::vector<tWeightedClassificationTree> trees(1);
    // A value set of 3 codes for an attribute of 5: codes 3 and 4 are beyond it.
    trees[0].root = std::make_unique<tClassificationNode>(
        std::in_place_index<1>, std::make_unique<tClassificationSplit>(2, makeValueSetCondition({true, false, true}), 0.0f,
                                                                      tovanTest::leaf({1}), tovanTest::leaf({2})));
    trees[0].weight = 1.0f;
    const auto compiled = tCompiledForest::compile(*table, trees);
    ASSERT_NE(compiled, nullptr);
    // The bad code is written into row 0 after compiling and before binding, so neither step can
    // reject it.
    data.column(2).values<unsigned char>()[0] = 4;
    const auto bound = compiled->bindColumns(data.columns());
    ASSERT_TRUE(bound.has_value());
    float sum = 0.0f;
    const std::uint64_t row = 0;
    // One row and a single output float, since both leaves have width 1.
    EXPECT_EXIT_MESSAGE(compiled->walk(*bound, std::span<const std::uint64_t>(&row, 1), &sum),
                        "Value code 4 is beyond the value set of a split (3 values).");
}

} // namespace
