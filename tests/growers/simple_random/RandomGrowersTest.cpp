#include "growers/simple_random/RdGreedy1D.h"
#include "growers/simple_random/SimpleTreeGrower.h"

#include "core/Random.h"
#include "growers/common/Problem.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace greedyTest;
using koML::RdGreedy1D;
using koML::SimpleTreeGrower;
using koML::tTreeSettings;

namespace {

// Class 0 at 0, class 1 at 1, class 0 at 2 (ten rows each), and one row of weight 0 at 3: a random
// threshold splits the node only when it falls in (0, 2], one draw in three.
tProblem threeSteps() {
    tProblem problem(31);
    std::vector<float> x(31);
    std::vector<unsigned char> labels(31);
    for (std::size_t r = 0; r < 30; ++r) {
        x[r] = static_cast<float>(r % 3);
        labels[r] = r % 3 == 1;
    }
    x[30] = 3.0f;
    problem.input<float>(numerical<float>("x", 0.0f, 3.0f), x);
    problem.output<unsigned char>(2, labels);
    return problem;
}

std::vector<float> threeStepsWeights() {
    std::vector<float> weights(31, 1.0f);
    weights[30] = 0.0f;
    return weights;
}

} // namespace

TEST(SimpleTreeGrower, SearchesEveryRowAndStopsAsTheFrameSays) {
    // 2000 rows, one of class 1 at the top: a row sample of the greedy growers would miss it.
    const std::size_t n = 2000;
    tProblem problem(n);
    std::vector<float> x(n);
    std::vector<unsigned char> labels(n, 0);
    for (std::size_t r = 0; r < n; ++r) x[r] = static_cast<float>(r) / static_cast<float>(n);
    labels[n - 1] = 1;
    problem.input<float>(numerical<float>("x", 0.0f, 1.0f), x);
    problem.output<unsigned char>(2, labels);
    auto view = problem.view<unsigned char>();
    auto root = SimpleTreeGrower<unsigned char>({1, 0, 1.0f}).grow(*view);
    ASSERT_EQ(root->index(), 1u);
    EXPECT_EQ(leafView(*splitOf(*root).second).classWeight(1), 1.0f);

    // Maximum depth 0, or no more rows than the desired leaf size: the root is a copy of the view.
    for (const tTreeSettings settings : {tTreeSettings{0, 0, 1.0f}, tTreeSettings{5, n, 1.0f}}) {
        auto leaf = SimpleTreeGrower<unsigned char>(settings).grow(*view);
        ASSERT_EQ(leaf->index(), 2u);
        EXPECT_NE(&leafView(*leaf), view.get());
        EXPECT_EQ(rowIndices(leafView(*leaf)), rowIndices(*view));
    }
    EXPECT_EQ(SimpleTreeGrower<unsigned char>({5, n - 1, 1.0f}).grow(*view)->index(), 1u);
}

TEST(SimpleTreeGrower, AnIntegerFeatureEndsTheProgramOnlyWhenSearched) {
    tProblem problem(4);
    problem.input<int>(numerical<int>("i", 0, 9), {1, 2, 3, 4});
    problem.output<bool>(2, {false, true, false, true});
    auto view = problem.view<bool>();
    EXPECT_EXIT_MESSAGE(SimpleTreeGrower<bool>({3, 0, 1.0f}).grow(*view), "OrderedSplitter1D, unsupported data type: 8");
    EXPECT_EQ(SimpleTreeGrower<bool>({3, 4, 1.0f}).grow(*view)->index(), 2u);
}

// Failed attempts use up depth: a root that fails at depth 0 and splits at depth 1 under maximum
// depth 2 grows its children at depth 2, where they stay leaves although one of them mixes classes.
TEST(RdGreedy1D, FailedAttemptsUseUpDepth) {
    tProblem problem = threeSteps();
    auto view = problem.view<unsigned char>(threeStepsWeights());
    std::size_t found = 0;
    for (std::uint64_t seed = 1; seed <= 200 && found < 3; ++seed) {
        koML::testing::seedThreadRandom(seed);
        const bool firstSplits = RdGreedy1D<unsigned char>({1, 0, 1.0f}).grow(*view)->index() == 1;
        koML::testing::seedThreadRandom(seed);
        auto root = RdGreedy1D<unsigned char>({2, 0, 1.0f}).grow(*view);
        if (firstSplits || root->index() != 1) continue;
        ++found;
        EXPECT_EQ(countSplits(*root), 1u) << seed;
    }
    EXPECT_EQ(found, 3u);
    // With depth to spare the same node is split down to pure leaves.
    auto deep = RdGreedy1D<unsigned char>({200, 0, 1.0f}).grow(*view);
    EXPECT_EQ(countSplits(*deep), 2u);
}

// A node that no draw can split, or that draws no feature, stays a leaf at once however deep the
// tree may grow (the attempts are not made).
TEST(RdGreedy1D, NoAttemptsThatCannotChangeTheOutcome) {
    tProblem problem(4);
    problem.input<float>(numerical<float>("same", 0.0f, 1.0f), {0.5f, 0.5f, 0.5f, 0.5f});
    problem.input<unsigned char>(nominal<unsigned char>("code", 3), {2, 2, 2, 2});
    problem.voidInput("nothing");
    problem.output<bool>(2, {false, true, false, true});
    auto view = problem.view<bool>();
    const std::uint64_t unlimited = ~0ull;
    EXPECT_EQ(RdGreedy1D<bool>({unlimited, 0, 1.0f}).grow(*view)->index(), 2u);
    EXPECT_EQ(RdGreedy1D<bool>({unlimited, 0, 0.5f}).grow(*view)->index(), 2u);
    tProblem splittable = threeSteps();
    auto steps = splittable.view<unsigned char>(threeStepsWeights());
    EXPECT_EQ(RdGreedy1D<unsigned char>({unlimited, 0, 0.0f}).grow(*steps)->index(), 2u);
}

TEST(RdGreedy1D, WhichFeaturesADrawCanSplit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    tProblem problem(4);
    problem.input<float>(numerical<float>("two", 0.0f, 1.0f), {0.5f, 0.25f, 0.5f, 0.5f});         // 0
    problem.input<float>(numerical<float>("same", 0.0f, 1.0f), {0.5f, 0.5f, 0.5f, 0.5f});        // 1
    problem.input<float>(numerical<float>("nan", 0.0f, 1.0f), {0.5f, nan, 0.5f, 0.5f});          // 2
    problem.input<float>(numerical<float>("nan-and-above", 0.0f, 1.0f), {0.5f, nan, 0.5f, 0.75f}); // 3
    problem.input<unsigned char>(nominal<unsigned char>("codes", 3), {0, 1, 0, 0});                // 4
    problem.input<unsigned char>(nominal<unsigned char>("one-code", 3), {1, 1, 1, 1});             // 5
    problem.input<unsigned char>(nominal<unsigned char>("ordered", 3, true), {1, 1, 1, 1});        // 6
    problem.voidInput("nothing");                                                                  // 7
    problem.output<bool>(2, {false, true, false, true});
    struct tCase {
        std::vector<float> weights;
        std::vector<bool> splittable;
    };
    // The range of a threshold spans every row; the sides count only rows of positive weight. A NaN
    // row takes the second side: with it, a threshold above the smallest value splits.
    const std::vector<tCase> cases{
        {{1, 1, 1, 1}, {true, false, false, true, true, false, true, false}},
        {{1, 0, 1, 1}, {false, false, false, true, false, false, true, false}},
        {{1, 1, 1, 0}, {true, false, false, true, true, false, true, false}},
        {{1, 0, 1, 0}, {false, false, false, false, false, false, true, false}},
    };
    for (const tCase& c : cases) {
        auto view = problem.view<bool>(c.weights);
        for (std::size_t j = 0; j < c.splittable.size(); ++j)
            EXPECT_EQ(koML::splittableByRandomSearch(*view, j), c.splittable[j]) << "feature " << j;
    }
}

// Attempts follow only while some finite draw can split: rows at +-3e38 (whose range overflows
// float) are split at once, and a node whose weightless row widens the range so far that no draw
// lands between its two weighted values stays a leaf without attempts, however deep it may grow.
TEST(RdGreedy1D, AttemptsOnlyWhileADrawCanSplit) {
    const std::uint64_t unlimited = ~0ull;
    tProblem far(4);
    far.input<float>(numerical<float>("x", -3e38f, 3e38f), {-3e38f, 3e38f, -3e38f, 3e38f});
    far.output<bool>(2, {false, true, false, true});
    auto farView = far.view<bool>();
    EXPECT_TRUE(koML::splittableByRandomSearch(*farView, 0));
    auto root = RdGreedy1D<bool>({unlimited, 0, 1.0f}).grow(*farView);
    EXPECT_EQ(countSplits(*root), 1u);

    tProblem gap(3);
    gap.input<float>(numerical<float>("x", 0.0f, 1e6f), {0.0f, 999999.9375f, 1e6f});
    gap.output<bool>(2, {false, false, true});
    auto gapView = gap.view<bool>({0.0f, 1.0f, 1.0f});
    EXPECT_FALSE(koML::splittableByRandomSearch(*gapView, 0));
    EXPECT_EQ(RdGreedy1D<bool>({unlimited, 0, 1.0f}).grow(*gapView)->index(), 2u);
}
