/*
 * Tests the greedy one-dimensional regression tree grower by growing trees over small synthetic
 * problems and inspecting what comes back. Helpers pack tree settings, build a problem with two
 * numerical features and one nominal feature, and walk a grown tree without recursion to collect
 * each leaf's rows, depth and emptiness. The tests check that every row lands in exactly one
 * non-empty leaf, that each stop condition leaves the root a leaf equal to the whole view, and
 * that an ordered integer feature ends the run with a message. The last test checks that every
 * split of extreme-valued data separates its rows and stores a score that matches one recomputed
 * from its two sides. Node variants are read by index throughout: alternative 1 is a split and
 * alternative 2 is a leaf.
 */
#include "support/RegressionFixture.h"
#include "support/ExitTest.h"

#include "core/Random.h"
#include "regression/RdGreedyReg1D.h"
#include "regression/RegressionSplitters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>

namespace {

using tovanTest::RegressionProblem;
using Grower = koML::RdGreedyReg1D<float>;

// Brace-initialises tTreeSettings from the arguments in this order. The case table below reads
// them as maximum depth, desired leaf size, and the proportion of features drawn.
koML::tTreeSettings settings(std::uint64_t maxDepth, std::uint64_t leafSize, float proportion) {
    return {maxDepth, leafSize, proportion};
}

// Walks a grown tree: the leaves' rows, every leaf's depth, and the number of leaves.
struct tGrownTree {
    // Maps each row index to its weight. It is a multimap, so a row that reached two leaves shows
    // up as count 2 instead of being merged into one entry.
    std::multimap<std::uint64_t, float> rows;
    std::uint64_t deepest = 0;
    std::size_t leaves = 0;
    std::size_t emptyLeaves = 0;
};

// Walks the tree with an explicit stack of (node, depth) pairs, starting from the root at depth 0.
// A split pushes both children at depth + 1. Any node whose index is not 1 is read as a leaf,
// alternative 2.
tGrownTree walk(const koML::tRegressionPartitionNode<float>& root) {
    tGrownTree result;
    std::vector<std::pair<const koML::tRegressionPartitionNode<float>*, std::uint64_t>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (node->index() == 1) {
            const auto& split = *std::get<1>(*node);
            pending.emplace_back(split.first.get(), depth + 1);
            pending.emplace_back(split.second.get(), depth + 1);
            continue;
        }
        const auto& leaf = *std::get<2>(*node);
        ++result.leaves;
        if (leaf.rows.empty()) ++result.emptyLeaves;
        result.deepest = std::max(result.deepest, depth);
        // Records every row the leaf holds under its row index, keeping the weight that the leaf
        // carries for it.
        for (const auto& row : leaf.rows) result.rows.emplace(row.row, row.weight);
    }
    return result;
}

// The cycles are 0..16 for x1, (7i mod 23) for x2 and 0..3 for c. The target is exactly 3·x1 −
// 2·x2 + c, so it is fully determined by the features. For example, i = 5 gives x1 = 5, x2 = 35
// mod 23 = 12, c = 1, and y = 15 − 24 + 1 = −8.
RegressionProblem<float> twoFeatureProblem(std::size_t n) {
    std::vector<float> y, x1, x2;
    std::vector<unsigned char> c;
    for (std::size_t i = 0; i < n; ++i) {
        x1.push_back(static_cast<float>(i % 17));
        x2.push_back(static_cast<float>((i * 7) % 23));
        c.push_back(static_cast<unsigned char>(i % 4));
        y.push_back(3.0f * x1.back() - 2.0f * x2.back() + static_cast<float>(c.back()));
    }
    RegressionProblem<float> problem(y);
    // Registers the inputs in the order x1, x2, c, where the nominal c has 4 values.
    problem.numerical<float>("x1", x1).numerical<float>("x2", x2).nominal<unsigned char>("c", 4, c);
    return problem;
}

// For both a depth cap of 3 and a cap of 64, with leaf size 2 and all features drawn, the tree
// must split at least once and leave no leaf empty. It must also stay within the cap and hold each
// of the 300 rows exactly once, at the view's weight of 1.5.
TEST(RdGreedyReg1D, GrownLeavesHoldEveryRowOnceAndNoneIsEmpty) {
    // Fixes the thread's generator so the features drawn at each node repeat from run to run.
    koML::testing::seedThreadRandom(21);
    RegressionProblem<float> problem = twoFeatureProblem(300);
    const koML::ValuedDataSet<float> view = problem.view(1.5f);
    for (std::uint64_t maxDepth : {3u, 64u}) {
        const Grower grower(settings(maxDepth, 2, 1.0f));
        const tGrownTree tree = walk(*grower.grow(view));
        EXPECT_GT(tree.leaves, 1u);
        EXPECT_EQ(tree.emptyLeaves, 0u);
        EXPECT_LE(tree.deepest, maxDepth);
        // The row count must match before the per-row loop runs. Otherwise each missing row would
        // add its own failure.
        ASSERT_EQ(tree.rows.size(), view.rows.size());
        for (std::uint64_t i = 0; i < problem.rowCount; ++i) {
            ASSERT_EQ(tree.rows.count(i), 1u);
            EXPECT_EQ(tree.rows.find(i)->second, 1.5f);
        }
    }
    EXPECT_EQ(view.rows.size(), 300u); // the argument is left as it was
}

// Each case must leave the root as a leaf whose row count, mean and m2 equal the view's. In the
// weight case, 20 rows at 0.05 each give the total weight of 1. The last problem's only input is
// declared with type void and no values.
TEST(RdGreedyReg1D, StopTestsKeepTheRootALeafHoldingTheWholeView) {
    RegressionProblem<float> problem = twoFeatureProblem(20);
    RegressionProblem<float> constant({4, 4, 4, 4});
    constant.numerical<float>("x", {1, 2, 3, 4});
    RegressionProblem<float> noInputs({1, 2, 3, 4});
    RegressionProblem<float> onlyUnsearchable({1, 2, 3, 4});
    onlyUnsearchable.numericalOfType<void>("v", {});
    const struct {
        const RegressionProblem<float>* problem;
        koML::tTreeSettings settings;
        float weight;
    } cases[] = {
        {&problem, settings(0, 1, 1.0f), 1.0f},   // max depth 0
        {&problem, settings(9, 20, 1.0f), 1.0f},  // desired leaf size reaches the row count
        {&problem, settings(9, 1, 0.0f), 1.0f},   // no feature drawn
        {&problem, settings(9, 1, 1.0f), 0.05f},  // total weight 1 < 2
        {&constant, settings(9, 1, 1.0f), 1.0f},  // no variance
        {&noInputs, settings(9, 1, 1.0f), 1.0f},  // no input features
        {&onlyUnsearchable, settings(9, 1, 1.0f), 1.0f},
    };
    for (const auto& c : cases) {
        const koML::ValuedDataSet<float> view = c.problem->view(c.weight);
        auto root = Grower(c.settings).grow(view);
        // Asserted rather than expected, so that std::get<2> below is only reached when the root
        // really is a leaf.
        ASSERT_EQ(root->index(), 2u);
        const auto& leaf = *std::get<2>(*root);
        EXPECT_EQ(leaf.rows.size(), view.rows.size());
        EXPECT_EQ(leaf.mean, view.mean);
        EXPECT_EQ(leaf.m2, view.m2);
    }
}

// A target that varies over four rows lets the node pass the stop tests. The grower then reaches
// the int-typed feature and the process must end with the splitter's message.
TEST(RdGreedyReg1D, AnOrderedIntegerFeatureAtASplittableNodeEndsTheRun) {
    RegressionProblem<float> problem({1, 2, 3, 4});
    problem.numericalOfType<int>("n", {1, 2, 3, 4});
    const koML::ValuedDataSet<float> view = problem.view();
    EXPECT_EXIT_MESSAGE(Grower(settings(9, 1, 1.0f)).grow(view), "RdOrdRegSplitter, unsupported data type: 8");
}

// Every split of trees grown over random rows with values at +-3e38 (bounds whose difference
// overflows float), at the float and double limits, the infinities and NaN, and weights 0 to 2,
// down to unlimited depths: each child holds a row, and the stored score is the node's sample
// variance minus the score of the two sides that the condition makes. The feature at +-3e38 is
// split too. Every other round the targets spread over +-1e19, the largest that learn accepts,
// whose squares add up beyond the float range: scores and leaf deviations stay finite.
TEST(RdGreedyReg1D, EverySplitOfExtremeValuesPartsTheRows) {
    // Both the thread generator and the local mt19937 get seed 5, so all ten rounds repeat
    // exactly.
    koML::testing::seedThreadRandom(5);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    constexpr float largest = std::numeric_limits<float>::max();
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr double largestDouble = std::numeric_limits<double>::max();
    // These are indexed by the same pick that sets the target band (10·pick plus noise). Each far
    // value therefore goes with one target band, which gives the grower a reason to split on it.
    const float farValues[] = {-3e38f, -largest, -inf, 0.0f, 1.0f, 3e38f, largest, inf};
    const double limitValues[] = {-largestDouble, -1e300, 0.0, 1e300, largestDouble};
    std::size_t splits = 0;
    std::size_t farSplits = 0; // on the feature at +-3e38
    for (int round = 0; round < 10; ++round) {
        const bool farTargets = round % 2 == 1;
        // Each round has between 2 and 301 rows.
        const std::size_t n = 2 + random() % 300;
        std::vector<float> y(n), far(n), plain(n);
        std::vector<double> limits(n);
        std::vector<unsigned char> codes(n);
        for (std::size_t r = 0; r < n; ++r) {
            const std::size_t pick = random() % 8;
            y[r] = 10.0f * static_cast<float>(pick) + uniform(random);
            // Targets lie in [0, 80), so subtracting 40 and scaling by 2.5e17 keeps them within
            // ±1e19. For example, 79.9 becomes about 9.98e18.
            if (farTargets) y[r] = (y[r] - 40.0f) * 2.5e17f;
            far[r] = uniform(random) < 0.05f ? std::numeric_limits<float>::quiet_NaN() : farValues[pick];
            // The index is (pick + 0 or 1) mod 5, so the limit values follow the pick only
            // loosely. About 5% of them are NaN.
            limits[r] = uniform(random) < 0.05f ? std::numeric_limits<double>::quiet_NaN() : limitValues[(pick + random() % 2) % 5];
            plain[r] = uniform(random);
            codes[r] = static_cast<unsigned char>(random() % 3);
        }
        RegressionProblem<float> problem(y);
        problem.numericalWithin<float>("far", -3e38f, 3e38f, far)
            .numericalWithin<double>("limits", -largestDouble, largestDouble, limits)
            .numericalWithin<float>("plain", 0.0f, 1.0f, plain)
            .nominal<unsigned char>("c", 3, codes);
        koML::ValuedDataSet<float> view(&problem.io);
        // Each row's weight is one of 0, 0.5, 1, 1.5 or 2.
        for (std::size_t r = 0; r < n; ++r) view.addRow(r, static_cast<float>(random() % 5) * 0.5f);
        // One round in four has no depth limit (~0ull). The others get a cap from 0 to 11.
        const std::uint64_t depth = random() % 4 == 0 ? ~0ull : random() % 12;
        const float proportion = random() % 2 ? 1.0f : 0.5f;
        const auto root = Grower(settings(depth, random() % 3, proportion)).grow(view);

        // Pairs each node with the rows that should reach it, starting from all of the view's rows
        // at the root. Child row lists are rebuilt from the split's condition, so the leaf check
        // at 175 confirms that the grower routed rows the same way the attribute's test does.
        std::vector<std::pair<const koML::tRegressionPartitionNode<float>*, std::vector<koML::tWeightedIndex>>> pending{
            {root.get(), view.rows}};
        while (!pending.empty()) {
            auto [node, rows] = std::move(pending.back());
            pending.pop_back();
            if (node->index() == 2) {
                const koML::ValuedDataSet<float>& leaf = *std::get<2>(*node);
                EXPECT_EQ(leaf.rows.size(), rows.size());
                // Leaves below total weight 2 are exempt, because the stop rule makes them carry
                // no sample deviation to check.
                EXPECT_TRUE(leaf.totalWeight < 2.0f || std::isfinite(leaf.sampleDeviation())) << "round " << round;
                continue;
            }
            ++splits;
            const auto& split = *std::get<1>(*node);
            // Feature index 0 is "far", the first input registered.
            farSplits += split.featureIndex == 0;
            const koML::Feature& feature = *problem.io.inputs[split.featureIndex];
            koML::ValuedDataSet<float> whole(&problem.io);
            std::vector<koML::tWeightedIndex> firstRows, secondRows;
            koML::tRegressionSideStatistics first, second;
            for (const auto& row : rows) {
                whole.addRow(row);
                // A row goes to the second child when the test is true, and to the first child
                // otherwise.
                const bool toSecond = feature.attribute->test(split.condition, feature.get(row.row));
                (toSecond ? secondRows : firstRows).push_back(row);
                (toSecond ? second : first).add(static_cast<double>(y[row.row]), row.weight);
            }
            ASSERT_FALSE(firstRows.empty() || secondRows.empty()) << "round " << round;
            EXPECT_TRUE(std::isfinite(split.score)) << "round " << round;
            // The score is recomputed independently: the weighted sample variance of every row at
            // the node, minus regressionSplitScore of the two sides that the condition produces,
            // using the node's total weight. The targets are accumulated as doubles.
            EXPECT_FLOAT_EQ(split.score,
                            whole.sampleVariance() - koML::regressionSplitScore(first, second, whole.totalWeight));
            pending.push_back({split.second.get(), std::move(secondRows)});
            pending.push_back({split.first.get(), std::move(firstRows)});
        }
    }
    EXPECT_GT(splits, 20u);
    EXPECT_GT(farSplits, 0u); // its overflowing range does not keep it from being split
}

} // namespace
