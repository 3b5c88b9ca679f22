#include "growers/common/OrderedSplitter1D.h"
#include "growers/common/HistogramSearch.h"
#include "core/DrawRange.h"

#include "Problem.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace greedyTest;
using koML::OrderedSplitter1D;

namespace {

constexpr float floatNaN = std::numeric_limits<float>::quiet_NaN();

// One float feature with the given bounds and values, two classes, weight 1 per row.
struct tOneFeature {
    tProblem problem;
    std::unique_ptr<koML::LabeledDataSet<unsigned char>> view;

    tOneFeature(float min, float max, const std::vector<float>& values, const std::vector<unsigned char>& labels,
                std::size_t classCount = 2)
        : problem(values.size()) {
        problem.input<float>(numerical<float>("x", min, max), values);
        problem.output<unsigned char>(classCount, labels);
        view = problem.view<unsigned char>();
    }

    std::optional<koML::tSplitCandidate> search(const std::vector<std::size_t>& positions) const {
        return OrderedSplitter1D<unsigned char, float>{}.findSplit({view.get(), 0, &positions});
    }
    std::optional<koML::tSplitCandidate> searchAll() const { return search(allPositions(view->size())); }
};

float thresholdOf(const koML::tSplitCandidate& candidate) {
    return std::get<float>(std::get<0>(candidate.condition));
}

} // namespace

// The threshold is the lower edge of the first bin after the cut: min + cut * (max - min) / 512.
TEST(OrderedSplitter1D, ThresholdsFromTheBinEdges) {
    struct tCase {
        const char* what;
        float min, max;
        std::vector<float> values;
        float threshold;
    };
    const std::vector<tCase> cases{
        {"3.7 in bin 3, 4.5 in bin 4: cut 4", 0, 512, {3.7f, 4.5f}, 4.0f},
        {"just below 0 in bin 255, 0 in bin 256: cut 256", -1, 1, {-0.001f, 0.0f}, 0.0f},
        {"509.5 in bin 509, max in bin 511: cut 510, the last one", 0, 512, {509.5f, 512.0f}, 510.0f},
        {"only min and max: every cut scores alike, the first stays", 0, 1, {0.0f, 1.0f}, 1.0f / 512},
        {"max counts in bin 511", -4, 4, {-4.0f, 4.0f}, -4.0f + 8.0f / 512},
    };
    for (const tCase& c : cases) {
        tOneFeature node(c.min, c.max, c.values, {0, 1});
        auto candidate = node.searchAll();
        ASSERT_TRUE(candidate) << c.what;
        EXPECT_EQ(thresholdOf(*candidate), c.threshold) << c.what;
        EXPECT_EQ(candidate->score, 0.0f) << c.what;
        EXPECT_EQ(candidate->featureIndex, 0u);
    }
}

TEST(OrderedSplitter1D, NoCandidateWhenNoCutHasWeightOnBothSides) {
    struct tCase {
        const char* what;
        float min, max;
        std::vector<float> values;
    };
    const std::vector<tCase> cases{
        {"bins 510 and 511: the cut between them is never tried", 0, 512, {510.5f, 512.0f}},
        {"one bin holds both values", 0, 512, {10.2f, 10.8f}},
        {"min equals max", 3, 3, {3.0f, 3.0f}},
    };
    for (const tCase& c : cases) {
        tOneFeature node(c.min, c.max, c.values, {0, 1});
        EXPECT_FALSE(node.searchAll()) << c.what;
    }
    tOneFeature node(0, 512, {3.7f, 4.5f}, {0, 1});
    EXPECT_FALSE(node.search({})) << "no positions";
    tOneFeature weightless(0, 512, {3.7f, 4.5f}, {0, 1});
    weightless.view = weightless.problem.view<unsigned char>({0.0f, 0.0f});
    EXPECT_FALSE(weightless.searchAll()) << "sampled rows weigh 0";
}

// The threshold is chosen on the sampled rows and scored on every row of the node; a row equal to
// the threshold goes to the second side.
TEST(OrderedSplitter1D, ScoreIsRecountedOnEveryRowOfTheNode) {
    // Sampled: rows 0 and 1 (separated by 0.0). Not sampled: row 2, class 0 at exactly 0.0.
    tOneFeature node(-1, 1, {-0.001f, 0.0f, 0.0f}, {0, 1, 0});
    auto candidate = node.search({0, 1});
    ASSERT_TRUE(candidate);
    EXPECT_EQ(thresholdOf(*candidate), 0.0f);
    // First side {class 0}; second side {class 1, class 0}: entropy 1 bit on 2 of 3 rows.
    EXPECT_FLOAT_EQ(candidate->score, 2.0f / 3.0f);
}

TEST(OrderedSplitter1D, ChoosesTheLowestWeightedEntropyAmongTheCuts) {
    // Values 1, 2, 3, 4 with classes 0, 0, 1, 0 over bounds [0, 8] (bins of width 1/64):
    // the cut before 3 leaves {0, 0} | {1, 0}: (2 * 0 + 2 * 1) / 4 = 0.5; the cut before 4 leaves
    // {0, 0, 1} | {0}: 3 * 0.9183 / 4 = 0.6887. The first is taken.
    tOneFeature node(0, 8, {1.0f, 2.0f, 3.0f, 4.0f}, {0, 0, 1, 0});
    auto candidate = node.searchAll();
    ASSERT_TRUE(candidate);
    EXPECT_EQ(thresholdOf(*candidate), 2.0f + 1.0f / 64);
    EXPECT_FLOAT_EQ(candidate->score, 0.5f);
}

// Values outside the bounds count in the end bins instead of outside the histogram.
TEST(OrderedSplitter1D, ValuesOutsideTheBoundsCountInTheEndBins) {
    const float justAboveMax = std::nextafter(512.0f, 1000.0f);
    tOneFeature below(0, 512, {-5.0f, 600.0f}, {0, 1});
    auto candidate = below.searchAll();
    ASSERT_TRUE(candidate);
    EXPECT_EQ(thresholdOf(*candidate), 1.0f); // bin 0 | bin 511: the first cut
    EXPECT_EQ(candidate->score, 0.0f);

    // Just above max (as a bound that moved in a JSON round trip) joins max in bin 511.
    tOneFeature above(0, 512, {509.5f, justAboveMax, -std::numeric_limits<float>::infinity()}, {0, 1, 0});
    candidate = above.searchAll();
    ASSERT_TRUE(candidate);
    EXPECT_EQ(thresholdOf(*candidate), 510.0f);
    EXPECT_EQ(candidate->score, 0.0f);
}

// A value just below max whose bin position rounds up to 512 counts in bin 511.
TEST(OrderedSplitter1D, PositionRoundingUpToTheEndCountsInTheLastBin) {
    const float min = -0.7f, max = 0.2f;
    const float scale = 512.0f / (max - min);
    float v = max;
    for (int i = 0; i < 1000 && !((v - min) * scale >= 512.0f && v < max); ++i) v = std::nextafter(v, 0.0f);
    ASSERT_TRUE((v - min) * scale >= 512.0f && v < max) << "no such value for these bounds";
    tOneFeature node(min, max, {min, v}, {0, 1});
    auto candidate = node.searchAll();
    ASSERT_TRUE(candidate);
    EXPECT_EQ(thresholdOf(*candidate), 1.0f * ((max - min) * 0.001953125f) + min); // bin 0 | bin 511
}

// NaN is not binned: it counts with the second side, where the partition sends it.
TEST(OrderedSplitter1D, NanCountsWithTheSecondSide) {
    tOneFeature node(0, 512, {3.7f, floatNaN, floatNaN}, {0, 1, 1});
    auto candidate = node.searchAll();
    ASSERT_TRUE(candidate);
    EXPECT_EQ(thresholdOf(*candidate), 4.0f);
    EXPECT_EQ(candidate->score, 0.0f); // sample and recount both: class 0 | class 1, class 1

    // Only NaN and one value: still a split, the value alone on the first side.
    tOneFeature mixed(0, 512, {100.0f, floatNaN}, {1, 1});
    candidate = mixed.searchAll();
    ASSERT_TRUE(candidate);
    EXPECT_EQ(thresholdOf(*candidate), 101.0f);

    tOneFeature allNan(0, 512, {floatNaN, floatNaN}, {0, 1});
    EXPECT_FALSE(allNan.searchAll());
}

TEST(OrderedSplitter1D, DoubleFeaturesSearchInDouble) {
    tProblem problem(2);
    problem.input<double>(numerical<double>("x", -1.0, 1.0), {-0.001, 0.0});
    problem.output<bool>(2, {false, true});
    auto view = problem.view<bool>();
    const auto positions = allPositions(2);
    auto candidate = OrderedSplitter1D<bool, double>{}.findSplit({view.get(), 0, &positions});
    ASSERT_TRUE(candidate);
    const koML::DataValue& threshold = std::get<0>(candidate->condition);
    EXPECT_EQ(threshold.index(), koML::dataTypeF64);
    EXPECT_EQ(std::get<double>(threshold), 0.0);
}

TEST(OrderedSplitter1D, WeightsAndManyClasses) {
    // Three classes, weighted: row weights 2, 1, 1 with values in three separate bins.
    tOneFeature node(0, 512, {1.5f, 100.5f, 300.5f}, {0, 1, 2}, 3);
    node.view = node.problem.view<unsigned char>({2.0f, 1.0f, 1.0f});
    auto candidate = node.searchAll();
    ASSERT_TRUE(candidate);
    // Cut 2: {2} | {1, 1}: 2/4 * 1 bit = 0.5; cut 101: {2, 1} | {1}: 3/4 * 0.9183 = 0.6887.
    EXPECT_EQ(thresholdOf(*candidate), 2.0f);
    EXPECT_FLOAT_EQ(candidate->score, 0.5f);
}

// The thread's bin table is reused from search to search: nothing of one search stays for the next.
TEST(OrderedSplitter1D, SearchesOnOneThreadDoNotSeeEachOther) {
    tOneFeature three(0, 512, {1.5f, 100.5f, 300.5f, 300.7f}, {0, 1, 2, 0}, 3);
    tOneFeature two(0, 512, {1.5f, 2.5f, 100.5f, 250.0f, 300.5f, 511.0f}, {1, 0, 1, 0, 1, 1});
    const auto before = three.searchAll();
    const auto other = two.searchAll();
    const auto after = three.searchAll();
    ASSERT_TRUE(before && other && after);
    EXPECT_EQ(thresholdOf(*before), thresholdOf(*after));
    EXPECT_EQ(before->score, after->score);
    EXPECT_EQ(thresholdOf(*other), 251.0f); // {1, 0, 1, 0} | {1, 1}: 4 * 1 bit over 6

    // A sample that fills a run of bins densely, over the bins the three-class node uses.
    std::vector<float> values;
    std::vector<unsigned char> labels;
    for (int i = 0; i < 400; ++i) {
        values.push_back(static_cast<float>(i) + 0.5f);
        labels.push_back(static_cast<unsigned char>(i % 3 == 0));
    }
    tOneFeature dense(0, 512, values, labels);
    const auto denseBefore = dense.searchAll();
    const auto threeAfterDense = three.searchAll();
    const auto denseAfter = dense.searchAll();
    ASSERT_TRUE(denseBefore && threeAfterDense && denseAfter);
    EXPECT_EQ(thresholdOf(*threeAfterDense), thresholdOf(*before));
    EXPECT_EQ(threeAfterDense->score, before->score);
    EXPECT_EQ(thresholdOf(*denseAfter), thresholdOf(*denseBefore));
    EXPECT_EQ(denseAfter->score, denseBefore->score);
}

// The node's side sums are those of adding its rows in list order, bit for bit, whether the view's
// weights allow any order (whole weights) or not (weights of very different sizes, where the order
// changes the roundings), for row counts around the multiples of the sum lanes.
TEST(OrderedSplitter1D, NodeSideSumsAreTheSumsInRowOrder) {
    const std::size_t classCount = 3;
    const float mixed[] = {3e7f, 0.1f, 1.0f, 2.5f, 1e-3f, 7.0f};
    for (const bool whole : {true, false}) {
        for (const std::size_t n : {std::size_t{1}, koML::sideSumLanes - 1, koML::sideSumLanes,
                                    9 * koML::sideSumLanes + 5}) {
            std::vector<float> values(n), weights(n);
            std::vector<unsigned char> labels(n);
            for (std::size_t r = 0; r < n; ++r) {
                values[r] = r % 7 == 3 ? floatNaN : static_cast<float>((r * 37) % 11);
                labels[r] = static_cast<unsigned char>((r * 5 + r / 3) % classCount);
                weights[r] = whole ? static_cast<float>(r % 4) : mixed[r % 6];
            }
            tOneFeature node(0, 16, values, labels, classCount);
            node.view = node.problem.view<unsigned char>(weights);
            ASSERT_EQ(node.view->exactSums(), whole);
            const float threshold = 5.0f;
            std::vector<float> expected(2 * classCount, 0.0f);
            for (std::size_t r = 0; r < n; ++r)
                expected[(values[r] < threshold ? 0 : classCount) + labels[r]] += weights[r];
            std::vector<float> sides;
            const std::vector<float>& result = koML::nodeSideWeights(
                *node.view, values, node.problem.io.output->data.values<unsigned char>(), threshold, sides);
            EXPECT_EQ(result, expected) << (whole ? "whole" : "mixed") << " weights, " << n << " rows";
        }
    }
}

TEST(OrderedSplitter1D, IntegerAndBoolFeaturesEndTheProgram) {
    tProblem problem(2);
    problem.input<int>(numerical<int>("x", 0, 10), {1, 2});
    problem.input<unsigned short>(numerical<unsigned short>("y", 0, 10), {1, 2});
    problem.output<bool>(2, {false, true});
    auto view = problem.view<bool>();
    const auto positions = allPositions(2);
    EXPECT_EXIT_MESSAGE((OrderedSplitter1D<bool, int>{}.findSplit({view.get(), 0, &positions})),
                        "OrderedSplitter1D, unsupported data type: 8");
    EXPECT_EXIT_MESSAGE((OrderedSplitter1D<bool, unsigned short>{}.findSplit({view.get(), 1, &positions})),
                        "OrderedSplitter1D, unsupported data type: 3");
    EXPECT_EXIT_MESSAGE((OrderedSplitter1D<bool, bool>{}.findSplit({view.get(), 1, &positions})),
                        "OrderedSplitter1D, unsupported data type: 1");
}

// A bound written as a JSON integer for a float attribute is read as the empty value.
TEST(OrderedSplitter1D, BoundsOfAnotherTypeEndTheProgramNamingTheAttribute) {
    tProblem problem(2);
    problem.input<float>(koML::makeNumericalAttribute[koML::dataTypeF32](
                             "petal\nwidth", koML::tBounds{koML::DataValue{}, koML::DataValue(1.0f)}),
                         {0.1f, 0.2f});
    problem.output<bool>(2, {false, true});
    auto view = problem.view<bool>();
    const auto positions = allPositions(2);
    EXPECT_EXIT_MESSAGE((OrderedSplitter1D<bool, float>{}.findSplit({view.get(), 0, &positions})),
                        "Bound does not fit the data type of attribute: petal\\nwidth");
}

// The bin of every value agrees with the threshold test of every cut: bins 0 .. k-1 hold exactly
// the values below edge k (the edges rising, a bin b holds the values from edge b up to edge b + 1).
// Values at and next to each edge, and many spread over the bounds and a little beyond. Bounds with
// edges that round onto values of their own (1.0 .. 6.9), an overflowing range (+-3e38 and the
// type's limits, edges by halves) and edges that collapse onto few values (a range of a few steps
// of the type far from 0).
template <class D, std::size_t Bins>
void expectBinsAgreeWithEdges(D min, D max) {
    const koML::tCutGrid<D, Bins> grid(min, max);
    std::vector<D> values{min, max, -std::numeric_limits<D>::infinity(), std::numeric_limits<D>::infinity(),
                          std::numeric_limits<D>::lowest(), std::numeric_limits<D>::max()};
    for (std::size_t k = 0; k < Bins; ++k) {
        const D edge = grid.edge(k);
        ASSERT_TRUE(std::isfinite(edge)) << k;
        if (k > 0) {
            ASSERT_LE(grid.edge(k - 1), edge) << k;
        }
        values.push_back(edge);
        values.push_back(std::nextafter(edge, -std::numeric_limits<D>::infinity()));
        values.push_back(std::nextafter(edge, std::numeric_limits<D>::infinity()));
    }
    std::mt19937 random(3);
    std::uniform_real_distribution<D> share(D(-0.1), D(1.1));
    for (int i = 0; i < 20000; ++i) values.push_back(koML::pointBetween(min, max, share(random)));
    for (D v : values) {
        const std::size_t bin = grid.bin(v);
        ASSERT_LT(bin, Bins);
        ASSERT_TRUE(bin == 0 || grid.edge(bin) <= v) << "value " << v << " below the edge of its bin " << bin;
        ASSERT_TRUE(bin + 1 == Bins || v < grid.edge(bin + 1)) << "value " << v << " above its bin " << bin;
    }
}

TEST(HistogramBins, EveryValueLiesOnTheSideOfEachCutThatItsThresholdGives) {
    expectBinsAgreeWithEdges<float, 512>(1.0f, 6.9f);
    expectBinsAgreeWithEdges<float, 256>(1.0f, 6.9f);
    expectBinsAgreeWithEdges<float, 512>(-0.7f, 0.2f);
    expectBinsAgreeWithEdges<double, 512>(-0.7, 0.2);
    expectBinsAgreeWithEdges<float, 512>(-3e38f, 3e38f);
    expectBinsAgreeWithEdges<float, 256>(std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max());
    expectBinsAgreeWithEdges<double, 512>(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    expectBinsAgreeWithEdges<float, 512>(1e7f, 1e7f + 4.0f);
    EXPECT_EQ((koML::tCutGrid<float, 512>(0.0f, 512.0f).edge(4)), 4.0f); // the plain edges where nothing overflows
}

// The search parts exactly what its bins part: two values in one bin, however close to its upper
// edge, give no split; at the edge they are parted there. Ranges that overflow are binned by halves.
TEST(OrderedSplitter1D, ValuesNextToAnEdgeAndOverflowingRanges) {
    const float edge47 = 47.0f * ((6.9f - 1.0f) * 0.001953125f) + 1.0f; // 1.5416017 in float
    EXPECT_FALSE(tOneFeature(1.0f, 6.9f, {1.535f, std::nextafter(edge47, 0.0f)}, {0, 1}).searchAll());
    auto atEdge = tOneFeature(1.0f, 6.9f, {1.535f, edge47}, {0, 1}).searchAll();
    ASSERT_TRUE(atEdge);
    EXPECT_EQ(thresholdOf(*atEdge), edge47);
    EXPECT_EQ(atEdge->score, 0.0f);

    auto far = tOneFeature(-3e38f, 3e38f, {-3e38f, 3e38f, -3e38f}, {0, 1, 0}).searchAll();
    ASSERT_TRUE(far);
    EXPECT_TRUE(std::isfinite(thresholdOf(*far)));
    EXPECT_EQ(far->score, 0.0f);
    // Infinite values beyond the bounds count in the end bins.
    const float inf = std::numeric_limits<float>::infinity();
    auto infinite = tOneFeature(-3e38f, 3e38f, {-inf, inf, 5.0f}, {0, 1, 1}).searchAll();
    ASSERT_TRUE(infinite);
    EXPECT_EQ(infinite->score, 0.0f);

    constexpr double largest = std::numeric_limits<double>::max();
    tProblem problem(2);
    problem.input<double>(numerical<double>("x", -largest, largest), {-largest, largest});
    problem.output<bool>(2, {false, true});
    auto view = problem.view<bool>();
    const auto positions = allPositions(2);
    auto d = OrderedSplitter1D<bool, double>{}.findSplit({view.get(), 0, &positions});
    ASSERT_TRUE(d);
    EXPECT_TRUE(std::isfinite(std::get<double>(std::get<0>(d->condition))));
    EXPECT_EQ(d->score, 0.0f);
}
