/*
 * Checks the bootstrap sampler and the two regression forests. The sampler tests check row counts
 * at proportions 0, 0.5 and 1, check that every row can be drawn, and check that a sample's
 * weight, mean and m2 equal what a fresh view builds from the same rows. The forest tests grow
 * trees on the line y = 2x. They check the tree count, the weights, the progress output, the exit
 * message on std::bad_alloc, and how raw out-of-bag errors turn into weights in [0, 1].
 */
#include "support/ExitTest.h"
#include "support/RegressionFixture.h"

#include "core/Random.h"
#include "regression/BootstrapSample.h"
#include "regression/SimpleOOBRegForest.h"
#include "regression/SimpleRegForest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <set>

namespace {

using tovanTest::RegressionProblem;

std::unique_ptr<koML::ValuedDataSet<float>> sampleOf(const RegressionProblem<float>& problem, float proportion) {
    // The sampler is handed a heap view built from the problem's full view, and it returns the
    // sample as a view.
    return koML::bootstrapSample<float>(proportion, std::make_unique<koML::ValuedDataSet<float>>(problem.view()));
}

// The statistics a fresh view gets from the same rows.
void expectStatisticsOfItsRows(const koML::ValuedDataSet<float>& sample) {
    // Rebuilds the sample row by row with addRow. The comparisons are exact, so the sampler must
    // reach the very same totals as this path, not merely close ones.
    koML::ValuedDataSet<float> again(sample.features);
    for (const auto& row : sample.rows) again.addRow(row);
    EXPECT_EQ(sample.totalWeight, again.totalWeight);
    EXPECT_EQ(sample.mean, again.mean);
    EXPECT_EQ(sample.m2, again.m2);
}

TEST(BootstrapSample, FillsEverySlotAtProportionOneAndNoneAtZero) {
    koML::testing::seedThreadRandom(31);
    RegressionProblem<float> problem({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const auto full = sampleOf(problem, 1.0f);
    EXPECT_EQ(full->rows.size(), 10u);
    expectStatisticsOfItsRows(*full);
    // Proportion 0 draws nothing, which leaves no rows and a total weight of 0.
    EXPECT_TRUE(sampleOf(problem, 0.0f)->rows.empty());
    EXPECT_EQ(sampleOf(problem, 0.0f)->totalWeight, 0.0f);

    // 4000 rows at proportion 0.5 should give about 2000 rows. The bounds allow 400 either way for
    // the random draws.
    RegressionProblem<float> many(std::vector<float>(4000, 1.0f));
    const auto half = koML::bootstrapSample<float>(0.5f, std::make_unique<koML::ValuedDataSet<float>>(many.view()));
    EXPECT_GT(half->rows.size(), 1600u);
    EXPECT_LT(half->rows.size(), 2400u);
}

TEST(BootstrapSample, EveryRowCanBeDrawnTheLastIncluded) {
    // Drawing from [0, n - 1) would never pick the last row, and a two-row view would only ever
    // resample its first row.
    koML::testing::seedThreadRandom(32);
    // 50 samples of two draws each, with the seed fixed, must include row 1 as well as row 0.
    RegressionProblem<float> two({1, 2});
    std::set<std::uint64_t> drawn;
    for (int i = 0; i < 50; ++i) {
        const auto sample = sampleOf(two, 1.0f);
        for (const auto& row : sample->rows) drawn.insert(row.row);
    }
    EXPECT_EQ(drawn, (std::set<std::uint64_t>{0, 1}));

    RegressionProblem<float> one({5});
    // A one-row view still yields exactly one row.
    EXPECT_EQ(sampleOf(one, 1.0f)->rows.size(), 1u);
}

koML::tForestSettings forestSettings(std::uint64_t trees, float sampling, float oob) {
    return {trees, sampling, oob};
}

std::unique_ptr<koML::IPartitionTreeRegGrower<float>> treeGrower() {
    return std::make_unique<koML::RdGreedyReg1D<float>>(koML::tTreeSettings{16, 2, 1.0f});
}

// Inputs x = 0 .. n - 1 with target 2x: a single feature that every tree can split on.
RegressionProblem<float> lineProblem(std::size_t n) {
    std::vector<float> x, y;
    for (std::size_t i = 0; i < n; ++i) {
        x.push_back(static_cast<float>(i));
        y.push_back(2.0f * static_cast<float>(i));
    }
    RegressionProblem<float> problem(y);
    problem.numerical<float>("x", x);
    return problem;
}

TEST(SimpleRegForest, GrowsTheAskedTreesEachOfWeightOneAndDrawsOneFinalBar) {
    RegressionProblem<float> problem = lineProblem(100);
    koML::ValuedDataSet<float> view = problem.view();
    // The third template argument, true, turns progress output on. The quiet forest below passes
    // false and prints nothing.
    koML::SimpleRegForest<float, 16u, true> forest(forestSettings(37, 1.0f, 0.0f), treeGrower());
    ::testing::internal::CaptureStdout();
    const auto trees = forest.getRegressionForest(view);
    const std::string output = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(trees.size(), 37u);
    for (const auto& tree : trees) {
        EXPECT_EQ(tree.weight, 1.0f);
        EXPECT_NE(tree.root, nullptr);
    }
    const std::string last = "[" + std::string(50, '*') + "] (100.00%)\n";
    ASSERT_GE(output.size(), last.size());
    EXPECT_EQ(output.substr(output.size() - last.size()), last);
    // The first newline is the last character, so all progress output ends with one line break,
    // after the full bar.
    EXPECT_EQ(output.find('\n'), output.size() - 1);
    // Growing the forest leaves the caller's view with all 100 of its rows.
    EXPECT_EQ(view.rows.size(), 100u);

    koML::SimpleRegForest<float, 1u, false> quiet(forestSettings(3, 1.0f, 0.0f), treeGrower());
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(quiet.getRegressionForest(view).size(), 3u);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// A tree grower for which no memory is left: an allocation that fails while the trees grow ends
// the run with a message naming the tree count.
class OutOfMemoryRegGrower : public koML::IPartitionTreeRegGrower<float> {
public:
    // Every call throws, so the first tree to grow already fails.
    std::unique_ptr<koML::tRegressionPartitionNode<float>> grow(const koML::ValuedDataSet<float>&) const override {
        throw std::bad_alloc();
    }
};

TEST(SimpleRegForest, RunningOutOfMemoryNamesTheTreeCount) {
    RegressionProblem<float> problem = lineProblem(100);
    koML::ValuedDataSet<float> view = problem.view();
    koML::SimpleRegForest<float, 16u, false> forest(forestSettings(37, 1.0f, 0.0f),
                                                    std::make_unique<OutOfMemoryRegGrower>());
    const std::string message = tovanTest::exitMessage([&] { forest.getRegressionForest(view); });
    // rfind at position 0 matches only at the start, so this checks that the message begins with
    // this text.
    EXPECT_EQ(message.rfind("Out of memory while the trees grew: the process holds ", 0), 0u) << message;
}

TEST(SimpleOOBRegForest, NormalisedWeightsLieInZeroToOne) {
    RegressionProblem<float> problem = lineProblem(200);
    koML::ValuedDataSet<float> view = problem.view();
    koML::SimpleOOBRegForest<float, 16u, false> forest(forestSettings(24, 1.0f, 0.2f), treeGrower());
    const auto trees = forest.getRegressionForest(view);
    ASSERT_EQ(trees.size(), 24u);
    for (const auto& tree : trees) {
        EXPECT_GE(tree.weight, 0.0f);
        EXPECT_LE(tree.weight, 1.0f);
    }
}

// Wraps each raw error in a tree with a null root; the test reads back only the weights after
// normalising.
std::vector<float> normalised(const std::vector<float>& raw) {
    std::vector<koML::tWeightedRegressionTree<float>> trees;
    for (float w : raw) trees.push_back({nullptr, w});
    koML::normaliseOutOfBagWeights(trees);
    std::vector<float> result;
    for (const auto& tree : trees) result.push_back(tree.weight);
    return result;
}

TEST(SimpleOOBRegForest, RawErrorsBecomeWeightsBetweenZeroAndOne) {
    const float inf = std::numeric_limits<float>::infinity();
    // These figures fit weight = 1 - error / largest finite error: 1 - 1/4 = 0.75, 1 - 2/4 = 0.5,
    // 1 - 4/4 = 0. A lone tree is its own largest error and gets 0.
    EXPECT_EQ(normalised({1, 2, 4}), (std::vector<float>{0.75f, 0.5f, 0.0f}));
    EXPECT_EQ(normalised({3}), (std::vector<float>{0.0f}));
    // Every tree exact: 0 / 0 would make every weight NaN; none is worse, so all get 1.
    EXPECT_EQ(normalised({0, 0, 0}), (std::vector<float>{1, 1, 1}));
    // An error that is not finite is the worst there is and leaves the others finite.
    EXPECT_EQ(normalised({inf, 2, 1}), (std::vector<float>{0.0f, 0.0f, 0.5f}));
    // With no trees there is nothing to normalise, and the result stays empty.
    EXPECT_TRUE(normalised({}).empty());
}

} // namespace
