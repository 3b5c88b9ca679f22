#include "growers/histogram/GreedyNarrowH1D.h"
#include "growers/histogram/OrderedSplitterH1D.h"

#include "growers/common/GreedyGrowth.h"
#include "growers/common/Problem.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace greedyTest;
using koML::GreedyNarrowH1D;

namespace {

// One float feature and two classes; the node's interval of the feature is [lo, hi].
struct tSearch {
    tProblem problem;
    std::unique_ptr<koML::LabeledDataSet<unsigned char>> view;
    std::vector<koML::tFeatureBounds> bounds;

    tSearch(const std::vector<float>& values, const std::vector<unsigned char>& labels, float lo, float hi)
        : problem(values.size()) {
        problem.input<float>(numerical<float>("x", 0.0f, 1000.0f), values);
        problem.output<unsigned char>(2, labels);
        view = problem.view<unsigned char>();
        bounds = {{true, koML::DataValue(lo), koML::DataValue(hi)}};
    }
    std::optional<koML::tSplitCandidate> run(const std::vector<std::size_t>& positions) const {
        return koML::OrderedSplitterH1D<unsigned char, float>{}.findSplit({view.get(), 0, &positions, &bounds});
    }
    std::optional<koML::tSplitCandidate> runAll() const { return run(allPositions(view->size())); }
};

float thresholdOf(const koML::tSplitCandidate& candidate) { return std::get<float>(std::get<0>(candidate.condition)); }

float entropyBits(std::initializer_list<float> shares) {
    float h = 0.0f;
    for (float p : shares)
        if (p > 0.0f) h -= p * std::log2(p);
    return h;
}

} // namespace

// k = ceil((p * 1536.64) * (1 - p)) with p the smallest class share present in the node.
TEST(GreedyNarrowH1D, RowSampleSizes) {
    struct tCase {
        std::vector<float> weights;
        std::uint64_t k;
    };
    const std::vector<tCase> cases{{{1, 1}, 385},  {{1, 2}, 342},       {{1, 99}, 16},
                                   {{1, 999}, 2}, {{1, 9999}, 1},      {{0, 1, 2}, 342}};
    for (const tCase& c : cases) {
        float total = 0.0f;
        for (float w : c.weights) total += w;
        EXPECT_EQ(koML::rowSampleSize(c.weights.data(), c.weights.size(), total), c.k);
    }
}

TEST(OrderedSplitterH1D, BoundaryCases) {
    // Values only at lo and at hi: every cut scores alike, cut 1 stays best, t = lo + (hi - lo) / 256.
    tSearch ends({0.0f, 256.0f, 0.0f, 256.0f}, {0, 1, 0, 1}, 0.0f, 256.0f);
    auto candidate = ends.runAll();
    ASSERT_TRUE(candidate);
    EXPECT_EQ(thresholdOf(*candidate), 1.0f);
    EXPECT_EQ(candidate->score, 0.0f);
    // An empty sample, lo = hi, one bin only, or only the last two bins: no candidate.
    EXPECT_FALSE(ends.run({}));
    EXPECT_FALSE(tSearch({5.0f, 5.0f}, {0, 1}, 5.0f, 5.0f).runAll());
    EXPECT_FALSE(tSearch({5.0f, 5.0f}, {0, 1}, 6.0f, 5.0f).runAll()); // lo > hi
    EXPECT_FALSE(tSearch({3.2f, 3.7f}, {0, 1}, 0.0f, 256.0f).runAll());
    EXPECT_FALSE(tSearch({254.5f, 256.0f}, {0, 1}, 0.0f, 256.0f).runAll());
    // The lowest of equal scores wins: {0} {1} {0} at 10, 100, 200 cut after 10, not after 100.
    auto steps = tSearch({10.0f, 100.0f, 200.0f}, {0, 1, 0}, 0.0f, 256.0f).runAll();
    ASSERT_TRUE(steps);
    EXPECT_EQ(thresholdOf(*steps), 11.0f);
}

// The cut is chosen on the sample, the score is that of every row at the threshold: a row outside
// the sample can fall on either side.
TEST(OrderedSplitterH1D, ScoreOfEveryRowAtTheThreshold) {
    tSearch search({10.0f, 100.0f, 50.0f, 5.0f}, {0, 1, 1, 1}, 0.0f, 256.0f);
    auto candidate = search.run({0, 1});
    ASSERT_TRUE(candidate);
    EXPECT_EQ(thresholdOf(*candidate), 11.0f);
    // All rows at t = 11: {0, 1 (at 5)} | {1, 1}.
    EXPECT_FLOAT_EQ(candidate->score, (2.0f * entropyBits({0.5f, 0.5f}) + 2.0f * 0.0f) / 4.0f);
    // Rows at 200 and 210 outside the sample join the row at 100 on the second side.
    tSearch oneSided({10.0f, 100.0f, 200.0f, 210.0f}, {0, 1, 1, 1}, 0.0f, 256.0f);
    auto all = oneSided.run({0, 1});
    ASSERT_TRUE(all);
    EXPECT_EQ(all->score, 0.0f);
}

// Values outside the interval count in the end bins and NaN with the second side, as the partition
// sends them; an f64 feature gets a double threshold.
TEST(OrderedSplitterH1D, OutOfRangeNaNAndDoubles) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto clamped = tSearch({-50.0f, 400.0f, 120.0f}, {0, 1, 1}, 0.0f, 256.0f).runAll();
    ASSERT_TRUE(clamped);
    EXPECT_EQ(thresholdOf(*clamped), 1.0f); // bin 0 | bins 120 and 255
    EXPECT_EQ(clamped->score, 0.0f);
    auto withNaN = tSearch({10.0f, nan, 20.0f}, {0, 1, 1}, 0.0f, 256.0f).runAll();
    ASSERT_TRUE(withNaN);
    EXPECT_EQ(thresholdOf(*withNaN), 11.0f);
    EXPECT_EQ(withNaN->score, 0.0f);

    tProblem problem(2);
    problem.input<double>(numerical<double>("d", 0.0, 3.0), {0.0, 3.0});
    problem.output<bool>(2, {false, true});
    auto view = problem.view<bool>();
    const std::vector<koML::tFeatureBounds> bounds{{true, koML::DataValue(0.0), koML::DataValue(0.3)}};
    const std::vector<std::size_t> positions{0, 1};
    auto d = koML::OrderedSplitterH1D<bool, double>{}.findSplit({view.get(), 0, &positions, &bounds});
    ASSERT_TRUE(d);
    EXPECT_EQ(std::get<double>(std::get<0>(d->condition)), 1.0 * (0.3 * 0.00390625) + 0.0);
}

TEST(OrderedSplitterH1D, UnsupportedTypesAndBoundsEndTheProgram) {
    tProblem problem(2);
    problem.input<unsigned char>(numerical<unsigned char>("u", 0, 9), {1, 2});
    problem.input<float>(numerical<float>("x", 0.0f, 1.0f), {0.1f, 0.9f});
    problem.output<bool>(2, {false, true});
    auto view = problem.view<bool>();
    const std::vector<std::size_t> positions{0, 1};
    std::vector<koML::tFeatureBounds> bounds = koML::rootFeatureBounds(problem.io);
    EXPECT_EXIT_MESSAGE((koML::OrderedSplitterH1D<bool, unsigned char>{}.findSplit({view.get(), 0, &positions, &bounds})),
                        "OrderedSplitterH1D, unsupported data type: 2");
    EXPECT_EXIT_MESSAGE(GreedyNarrowH1D<bool>({3, 0, 1.0f}).grow(*view), "OrderedSplitterH1D, unsupported data type: 2");
    bounds[1].lower = koML::DataValue(0.0);
    EXPECT_EXIT_MESSAGE((koML::OrderedSplitterH1D<bool, float>{}.findSplit({view.get(), 1, &positions, &bounds})),
                        "Bound does not fit the data type of attribute: x");
}

// A split at t narrows the interval of its feature in the children: the second child of the root
// split at 11 searches [11, 256] in bins of 245 / 256, and cuts at 93 * 0.95703125 + 11.
TEST(GreedyNarrowH1D, ChildrenSearchTheirNarrowedInterval) {
    tProblem problem(40);
    std::vector<float> x(40);
    std::vector<unsigned char> labels(40);
    for (std::size_t r = 0; r < 40; ++r) {
        const std::size_t group = r % 4; // 10 rows at 10 (class 0), 20 at 100 (class 1), 10 at 200 (class 0)
        x[r] = group == 0 ? 10.0f : group == 3 ? 200.0f : 100.0f;
        labels[r] = group == 1 || group == 2;
    }
    problem.input<float>(numerical<float>("x", 0.0f, 256.0f), x);
    problem.output<unsigned char>(2, labels);
    auto view = problem.view<unsigned char>();
    auto root = GreedyNarrowH1D<unsigned char>({4, 0, 1.0f}).grow(*view);
    ASSERT_EQ(root->index(), 1u);
    EXPECT_EQ(std::get<float>(std::get<0>(splitOf(*root).condition)), 11.0f);
    const auto& second = *splitOf(*root).second;
    ASSERT_EQ(second.index(), 1u);
    EXPECT_EQ(std::get<float>(std::get<0>(splitOf(second).condition)), 93.0f * 0.95703125f + 11.0f);
}

// Three classes with one absent from a node: the row sample is sized by the classes present, so
// the node is still split.
TEST(GreedyNarrowH1D, ANodeWithAnAbsentClassIsSplit) {
    tProblem problem(6);
    problem.input<float>(numerical<float>("x", 0.0f, 1.0f), {0.1f, 0.2f, 0.3f, 0.7f, 0.8f, 0.9f});
    problem.output<unsigned char>(3, {0, 0, 0, 2, 2, 2});
    auto view = problem.view<unsigned char>();
    auto root = GreedyNarrowH1D<unsigned char>({3, 0, 1.0f}).grow(*view);
    ASSERT_EQ(root->index(), 1u);
    EXPECT_FLOAT_EQ(splitOf(*root).score, 1.0f);
}
