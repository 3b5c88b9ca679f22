#include "growers/distribution/DistScore.h"
#include "growers/distribution/DistSplitters.h"
#include "growers/distribution/DistTreeGrower.h"

#include "core/Random.h"
#include "growers/common/HistogramSearch.h"
#include "growers/common/Problem.h"
#include "growers/common/ValueSetSearch.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>

using namespace greedyTest;
using koML::DistTreeGrower;

namespace {

// A view over K classes whose rows (one per class, weight w_c) give the class weights.
struct tNode {
    tProblem problem;
    std::unique_ptr<koML::LabeledDataSet<unsigned char>> view;
    std::vector<float> exponents;

    tNode(const std::vector<float>& weights) : problem(weights.size()) {
        std::vector<unsigned char> labels(weights.size());
        for (std::size_t c = 0; c < weights.size(); ++c) labels[c] = static_cast<unsigned char>(c);
        problem.output<unsigned char>(weights.size(), labels);
        view = problem.view<unsigned char>(weights);
        koML::classExponents(*view, exponents);
    }
    float score(const std::vector<float>& first, const std::vector<float>& second) const {
        float w1 = 0.0f, w2 = 0.0f;
        for (float w : first) w1 += w;
        for (float w : second) w2 += w;
        return koML::distSplitScore(first.data(), w1, second.data(), w2, exponents.data(), first.size(), view->total());
    }
};

float transformedShare(float share, float exponent) { return 1.0f - std::pow(1.0f - share, exponent); }

template <class D>
D thresholdOf(const koML::tSplitCandidate& candidate) {
    return std::get<D>(std::get<0>(candidate.condition));
}
std::vector<bool> setOf(const koML::tSplitCandidate& candidate) { return *std::get<1>(candidate.condition); }

// One ordered feature with the given bounds and rows.
template <class D>
std::optional<koML::tSplitCandidate> orderedSearch(D min, D max, const std::vector<D>& values,
                                                   const std::vector<unsigned char>& labels) {
    tProblem problem(values.size());
    problem.input<D>(numerical<D>("x", min, max), values);
    problem.output<unsigned char>(2, labels);
    auto view = problem.view<unsigned char>();
    const std::vector<std::size_t> positions = allPositions(values.size());
    return koML::DistOrderedSplitter1D<unsigned char, D>{}.findSplit({view.get(), 0, &positions});
}

} // namespace

TEST(DistScore, WorkedFigures) {
    // Node (3, 1), K = 2: exponents 0.5 and 2.4094; the cut (2, 1) | (1, 0) scores 0.7125.
    tNode two({3.0f, 1.0f});
    EXPECT_NEAR(two.exponents[0], 0.5f, 1e-4f);
    EXPECT_NEAR(two.exponents[1], 2.4094f, 1e-4f);
    EXPECT_NEAR(transformedShare(2.0f / 3.0f, two.exponents[0]), 0.4226f, 1e-4f);
    EXPECT_NEAR(transformedShare(1.0f / 3.0f, two.exponents[1]), 0.6235f, 1e-4f);
    const float first[] = {2.0f, 1.0f};
    EXPECT_NEAR(koML::distNormalisedEntropy(first, 3.0f, two.exponents.data(), 2), 0.9500f, 1e-4f);
    EXPECT_NEAR(two.score({2, 1}, {1, 0}), 0.7125f, 1e-4f);
    // The same weights with a third class of weight 0: 0.7925, 3.8188, -inf; score 0.5448.
    tNode three({3.0f, 1.0f, 0.0f});
    EXPECT_NEAR(three.exponents[0], 0.7925f, 1e-4f);
    EXPECT_NEAR(three.exponents[1], 3.8188f, 1e-4f);
    EXPECT_EQ(three.exponents[2], -std::numeric_limits<float>::infinity());
    EXPECT_NEAR(three.score({2, 1, 0}, {1, 0, 0}), 0.5448f, 1e-4f);
    // Node (1, 1, 1) cut into (1, 1, 0) | (0, 0, 1): exponents 2.7095, first entropy 0.4055, score 0.2704.
    tNode even({1.0f, 1.0f, 1.0f});
    EXPECT_NEAR(even.exponents[0], 2.7095f, 1e-4f);
    const float pair[] = {1.0f, 1.0f, 0.0f};
    EXPECT_NEAR(koML::distNormalisedEntropy(pair, 2.0f, even.exponents.data(), 3), 0.4055f, 1e-4f);
    EXPECT_NEAR(even.score({1, 1, 0}, {0, 0, 1}), 0.2704f, 1e-4f);
    // Node (2, 2) cut into (1, 1) | (1, 1): every transformed share 0.5, score 1; pure children score 0.
    tNode half({2.0f, 2.0f});
    EXPECT_FLOAT_EQ(half.score({1, 1}, {1, 1}), 1.0f);
    EXPECT_EQ(half.score({2, 0}, {0, 2}), 0.0f);
}

TEST(DistOrderedSplitter1D, ThresholdsOfTheWorkedCases) {
    auto a = orderedSearch<float>(0.0f, 1.0f, {0.1f, 0.9f}, {0, 1});
    ASSERT_TRUE(a);
    EXPECT_EQ(thresholdOf<float>(*a), 0.1015625f); // cut 52
    EXPECT_EQ(a->score, 0.0f);
    auto b = orderedSearch<float>(0.0f, 512.0f, {0.0f, 512.0f}, {0, 1});
    ASSERT_TRUE(b);
    EXPECT_EQ(thresholdOf<float>(*b), 1.0f);
    EXPECT_FALSE(orderedSearch<float>(0.0f, 512.0f, {510.5f, 511.5f}, {0, 1}));
    auto c = orderedSearch<float>(0.0f, 512.0f, {509.5f, 511.5f}, {0, 1});
    ASSERT_TRUE(c);
    EXPECT_EQ(thresholdOf<float>(*c), 510.0f);
    auto d = orderedSearch<float>(0.0f, 1.0f, {0.249f, 0.25f}, {0, 1});
    ASSERT_TRUE(d);
    EXPECT_EQ(thresholdOf<float>(*d), 0.25f);
    EXPECT_EQ(d->score, 0.0f);
    EXPECT_FALSE(orderedSearch<float>(3.0f, 3.0f, {3.0f, 3.0f}, {0, 1}));
    auto e = orderedSearch<double>(0.0, 0.3, {0.0, 0.3}, {0, 1});
    ASSERT_TRUE(e);
    EXPECT_EQ(thresholdOf<double>(*e), 1.0 * (0.3 * 0.001953125) + 0.0);
}

// The recount sends a NaN row to the second side, as the partition does: the split below separates
// the classes, so its reported score is 0 (a NaN row counted on the first side would mix it).
TEST(DistOrderedSplitter1D, NaNRowsCountWithTheSecondSide) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto candidate = orderedSearch<float>(0.0f, 1.0f, {0.1f, nan, 0.9f, 0.2f}, {0, 1, 1, 0});
    ASSERT_TRUE(candidate);
    EXPECT_EQ(thresholdOf<float>(*candidate), 103.0f * 0.001953125f); // 0.2 lies in bin 102
    EXPECT_EQ(candidate->score, 0.0f);
}

TEST(DistOrderedSplitter1D, UnsupportedTypesAndBoundsEndTheProgram) {
    tProblem problem(2);
    problem.input<unsigned char>(numerical<unsigned char>("u", 0, 9), {1, 2});
    problem.input<float>(numerical<float>("x", 0.0f, 1.0f), {0.1f, 0.9f});
    problem.input<unsigned short>(nominal<unsigned short>("ordered-code", 3, true), {0, 2});
    problem.output<bool>(2, {false, true});
    auto view = problem.view<bool>();
    EXPECT_EXIT_MESSAGE(DistTreeGrower<bool>({3, 0, 1.0f}).grow(*view), "DistOrderedSplitter1D, unsupported data type: 2");
    const std::vector<std::size_t> positions{0, 1};
    EXPECT_EXIT_MESSAGE((DistTreeGrower<bool>::orderedSplitTable[3]({view.get(), 2, &positions})),
                        "DistOrderedSplitter1D, unsupported data type: 3");
    // A bound of another type than the feature's: float bounds of a double attribute.
    tProblem wrong(2);
    wrong.input<double>(koML::makeNumericalAttribute[koML::dataTypeF64](
                            "d", koML::tBounds{koML::DataValue(0.0f), koML::DataValue(1.0f)}),
                        {0.1, 0.9});
    wrong.output<bool>(2, {false, true});
    auto wrongView = wrong.view<bool>();
    EXPECT_EXIT_MESSAGE((koML::DistOrderedSplitter1D<bool, double>{}.findSplit({wrongView.get(), 0, &positions})),
                        "Bound does not fit the data type of attribute: d");
}

// The ordered search scores only the cuts right after a bin with weight; scoring every cut 1 .. 510
// as the plain scan does picks the same cut and so the same candidate, since a cut after an empty
// bin repeats the sides of the one before it and an equal score never replaces the best.
TEST(DistOrderedSplitter1D, SkippingUnchangedCutsChangesNothing) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    for (int round = 0; round < 40; ++round) {
        const std::size_t n = 2 + random() % 60, classes = 2 + random() % 3;
        std::vector<float> values(n), weights(n);
        std::vector<unsigned char> labels(n);
        for (std::size_t r = 0; r < n; ++r) {
            labels[r] = static_cast<unsigned char>(random() % classes);
            values[r] = std::round(uniform(random) * 40.0f) / 40.0f; // few distinct values
            weights[r] = static_cast<float>(random() % 4) * 0.5f;
        }
        tProblem problem(n);
        problem.input<float>(numerical<float>("x", 0.0f, 1.0f), values);
        problem.output<unsigned char>(classes, labels);
        auto view = problem.view<unsigned char>(weights);
        const std::vector<std::size_t> positions = allPositions(n);
        auto candidate = koML::DistOrderedSplitter1D<unsigned char, float>{}.findSplit({view.get(), 0, &positions});

        // The plain scan over every cut.
        std::vector<float> exponents;
        koML::classExponents(*view, exponents);
        std::vector<std::vector<float>> bins(512, std::vector<float>(classes, 0.0f));
        for (std::size_t r = 0; r < n; ++r) {
            const std::size_t bin = values[r] == 1.0f ? 511 : static_cast<std::size_t>(values[r] * 512.0f);
            bins[bin][labels[r]] += weights[r];
        }
        std::vector<float> totals(classes, 0.0f);
        for (const auto& bin : bins)
            for (std::size_t c = 0; c < classes; ++c) totals[c] += bin[c];
        float total = 0.0f;
        for (float t : totals) total += t;
        std::vector<float> first(classes, 0.0f), second(classes);
        float firstWeight = 0.0f;
        std::size_t bestCut = 0;
        float bestScore = 0.0f;
        for (std::size_t cut = 1; cut <= 510; ++cut) {
            float binWeight = 0.0f;
            for (std::size_t c = 0; c < classes; ++c) {
                first[c] += bins[cut - 1][c];
                binWeight += bins[cut - 1][c];
            }
            firstWeight += binWeight;
            for (std::size_t c = 0; c < classes; ++c) second[c] = totals[c] - first[c];
            const float secondWeight = total - firstWeight;
            if (!(firstWeight > 0.0f && secondWeight > 0.0f)) continue;
            const float score = koML::distWeightedEntropies(first.data(), firstWeight, second.data(), secondWeight,
                                                            exponents.data(), classes) *
                                (1.0f / total);
            if (bestCut == 0 || score < bestScore) {
                bestCut = cut;
                bestScore = score;
            }
        }
        ASSERT_EQ(candidate.has_value(), bestCut != 0) << round;
        if (candidate) {
            EXPECT_EQ(thresholdOf<float>(*candidate), static_cast<float>(bestCut) * 0.001953125f) << round;
        }
    }
}

// The u8 feature of four values: three rows (0, class 0), (1, class 0), (1, class 1), two (2, class
// 1); value 3 has no row. Node (4, 3): exponents 0.8181 and 1.2386.
struct tNominalCase {
    tProblem problem{7};
    std::unique_ptr<koML::LabeledDataSet<unsigned char>> view;
    std::vector<std::size_t> positions = allPositions(7);
    std::vector<float> exponents;

    explicit tNominalCase(std::size_t classes) {
        problem.input<unsigned char>(nominal<unsigned char>("v", 4), {0, 0, 0, 1, 1, 2, 2});
        problem.output<unsigned char>(classes, {0, 0, 0, 0, 1, 1, 1});
        view = problem.view<unsigned char>();
        koML::classExponents(*view, exponents);
    }
    std::optional<koML::tSplitCandidate> withClass(std::uint64_t drawn) const {
        return koML::valueSetSearch<unsigned char, unsigned char>({view.get(), 0, &positions}, 4, view->classCount(),
                                                                   drawn, koML::tDistArithmetic{exponents.data()});
    }
};

TEST(DistUnorderedSplitter1D, WorkedExamplesWithAFixedDrawnClass) {
    tNominalCase two(2);
    EXPECT_NEAR(two.exponents[0], 0.8181f, 1e-4f);
    EXPECT_NEAR(two.exponents[1], 1.2386f, 1e-4f);
    auto one = two.withClass(1); // order 0, 3, 1, 2: cut 1 ({0}) 0.4039 beats cut 3 0.5890
    ASSERT_TRUE(one);
    EXPECT_EQ(setOf(*one), (std::vector<bool>{false, true, true, true}));
    EXPECT_NEAR(one->score, 0.4039f, 1e-4f);
    auto zero = two.withClass(0); // order 2, 3, 1, 0: cut 3 ({2, 3, 1}) 0.4039 beats cut 1 0.5890
    ASSERT_TRUE(zero);
    EXPECT_EQ(setOf(*zero), (std::vector<bool>{true, false, false, false}));
    EXPECT_NEAR(zero->score, 0.4039f, 1e-4f);

    // A third class of weight 0: exponents 1.2966, 1.9632, -inf; drawing it keeps code order, and
    // cut 1 ({0}) 0.3519 beats cut 2 ({0, 1}) 0.4984.
    tNominalCase three(3);
    EXPECT_NEAR(three.exponents[0], 1.2966f, 1e-4f);
    EXPECT_NEAR(three.exponents[1], 1.9632f, 1e-4f);
    auto absent = three.withClass(2);
    ASSERT_TRUE(absent);
    EXPECT_EQ(setOf(*absent), (std::vector<bool>{false, true, true, true}));
    EXPECT_NEAR(absent->score, 0.3519f, 1e-4f);
}

// Through the grower's entry the class is drawn from the thread's random state: over seeds, both
// draws of the two-class case occur, each giving one of the two sets above with the same score.
TEST(DistUnorderedSplitter1D, DrawnClassThroughTheRandomState) {
    tNominalCase two(2);
    std::set<std::vector<bool>> sets;
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        koML::testing::seedThreadRandom(seed);
        auto candidate = DistTreeGrower<unsigned char>::nominalSplitTable[2]({two.view.get(), 0, &two.positions});
        ASSERT_TRUE(candidate);
        EXPECT_NEAR(candidate->score, 0.4039f, 1e-4f);
        sets.insert(setOf(*candidate));
    }
    EXPECT_EQ(sets, (std::set<std::vector<bool>>{{false, true, true, true}, {true, false, false, false}}));
    // A bool feature: value 0 with (2, 1), value 1 with (1, 2) scores 0.9183 whichever class is drawn.
    tProblem flags(6);
    flags.input<bool>(nominal<bool>("flag", 2), {false, false, false, true, true, true});
    flags.output<unsigned char>(2, {0, 0, 1, 0, 1, 1});
    auto view = flags.view<unsigned char>();
    const std::vector<std::size_t> positions = allPositions(6);
    auto flag = koML::DistUnorderedSplitter1D<unsigned char, bool>{}.findSplit({view.get(), 0, &positions});
    ASSERT_TRUE(flag);
    EXPECT_NEAR(flag->score, 0.9183f, 1e-4f);
}

// Shares 0.9 and 0.1 in the node and in both children: H = 0.4690, split score 1, stored -0.5310.
TEST(DistTreeGrower, StoresThePlainEntropyMinusTheScore) {
    tProblem problem(20);
    std::vector<float> x(20);
    std::vector<unsigned char> labels(20, 0);
    for (std::size_t r = 0; r < 20; ++r) x[r] = r < 10 ? 0.25f : 0.75f;
    labels[0] = labels[10] = 1;
    problem.input<float>(numerical<float>("x", 0.0f, 1.0f), x);
    problem.output<unsigned char>(2, labels);
    auto view = problem.view<unsigned char>();
    auto root = DistTreeGrower<unsigned char>({1, 0, 1.0f}).grow(*view);
    ASSERT_EQ(root->index(), 1u);
    EXPECT_NEAR(splitOf(*root).score, -0.5310f, 1e-4f);
}

// 41 rows of one class: the share 41 * (1 / 41) rounds below 1, the entropy is about 8.6e-8 and the
// node is searched and split; 40 rows stay a leaf.
TEST(DistTreeGrower, APureNodeWhoseShareRoundsBelowOneIsSearched) {
    for (const std::size_t n : {std::size_t{40}, std::size_t{41}}) {
        tProblem problem(n);
        std::vector<float> x(n);
        for (std::size_t r = 0; r < n; ++r) x[r] = r % 2 ? 0.75f : 0.25f;
        problem.input<float>(numerical<float>("x", 0.0f, 1.0f), x);
        problem.output<unsigned char>(2, std::vector<unsigned char>(n, 0));
        auto view = problem.view<unsigned char>();
        EXPECT_EQ(DistTreeGrower<unsigned char>({1, 0, 1.0f}).grow(*view)->index(), n == 41 ? 1u : 2u) << n;
    }
}
