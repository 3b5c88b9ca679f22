#include "growers/simple_random/RandomSplitTables.h"
#include "growers/simple_random/RdOrdSplitter.h"
#include "growers/simple_random/RdUnordSplitter.h"

#include "core/Random.h"
#include "growers/common/Problem.h"
#include "growers/common/SplitScore.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace greedyTest;

namespace {

template <class D>
D thresholdOf(const koML::tSplitCandidate& candidate) {
    return std::get<D>(std::get<0>(candidate.condition));
}

std::vector<bool> setOf(const koML::tSplitCandidate& candidate) { return *std::get<1>(candidate.condition); }

} // namespace

// First side {1, 1}, second side {2, 0} of W = 4: W1 = 2, H1 = 1, W2 = 2, H2 = 0, score 0.5. A
// split that separates the classes scores 0; a side without weight of its own gives no score.
TEST(RandomSplitScore, WeightedChildEntropy) {
    const float first[] = {1.0f, 1.0f};
    const float second[] = {2.0f, 0.0f};
    EXPECT_EQ(koML::twoSidedScore(first, second, 2, 4.0f), 0.5f);
    const float pureFirst[] = {2.0f, 0.0f};
    const float pureSecond[] = {0.0f, 3.0f};
    EXPECT_EQ(koML::twoSidedScore(pureFirst, pureSecond, 2, 5.0f), 0.0f);
    const float none[] = {0.0f, 0.0f};
    EXPECT_FALSE(koML::twoSidedScore(none, second, 2, 2.0f));
    // Rounding leaves W - W1 above 0 although no row fell on the second side: no score.
    const float all[] = {1.0f, 2.0f};
    EXPECT_FALSE(koML::twoSidedScore(all, none, 2, std::nextafter(3.0f, 4.0f)));
}

// t = (hi - lo) * u + lo with u the draw x as float (or double) times 2^-64, below 1.
TEST(RdOrdSplitter, ThresholdFromTheDraw) {
    EXPECT_EQ(koML::randomThreshold(10.0f, 15.0f, 0), 10.0f);
    EXPECT_EQ(koML::randomThreshold(10.0f, 15.0f, std::uint64_t{1} << 63), 12.5f);
    EXPECT_EQ(koML::randomThreshold(0.0f, 1.0f, ~std::uint64_t{0}), 0.99999994f); // x rounds up to 2^64
    EXPECT_EQ(koML::randomThreshold(0.0, 1.0, ~std::uint64_t{0}), 1.0 - 0x1p-53);
    // A double threshold keeps its double precision.
    const double t = koML::randomThreshold(0.0, 1.0, std::uint64_t{0x5555555555555555});
    EXPECT_NE(t, static_cast<double>(static_cast<float>(t)));
}

// A range whose width overflows the type is drawn from by halves: every draw is finite and lies
// within the range, the ends included, in float and double alike.
TEST(RdOrdSplitter, ThresholdsOfOverflowingRangesStayWithinThem) {
    constexpr float largest = std::numeric_limits<float>::max();
    constexpr double largestDouble = std::numeric_limits<double>::max();
    const std::uint64_t draws[] = {0, 1, std::uint64_t{1} << 62, std::uint64_t{1} << 63, ~std::uint64_t{0}};
    for (std::uint64_t x : draws) {
        for (auto [lo, hi] : {std::pair{-3e38f, 3e38f}, std::pair{-largest, largest}}) {
            const float t = koML::randomThreshold(lo, hi, x);
            EXPECT_TRUE(t >= lo && t <= hi) << x << ": " << t;
        }
        const double d = koML::randomThreshold(-largestDouble, largestDouble, x);
        EXPECT_TRUE(d >= -largestDouble && d <= largestDouble) << x << ": " << d;
    }
    EXPECT_EQ(koML::randomThreshold(-3e38f, 3e38f, 0), -3e38f);
    EXPECT_EQ(koML::randomThreshold(-3e38f, 3e38f, std::uint64_t{1} << 63), 0.0f);
}

// The range of a node spans its finite values: NaN and the infinities take no part, except that a
// +inf value moves its high end one step up, so that some draw puts +inf apart from the rest.
TEST(RdOrdSplitter, InfiniteValuesStayOutOfTheRange) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    koML::tDrawRange<float> range(0.0f, 10.0f);
    for (float v : {-inf, nan, 2.0f, 4.0f}) range.widen(v);
    EXPECT_EQ(range.low(), 2.0f);
    EXPECT_EQ(range.high(), 4.0f);
    range.widen(inf);
    EXPECT_EQ(range.high(), std::nextafter(4.0f, 5.0f));

    // -inf on one side, +inf on the other, finite values between: each draw that splits is finite.
    tProblem problem(4);
    problem.input<float>(numerical<float>("x", 0.0f, 10.0f), {-inf, 3.0f, 3.0f, inf});
    problem.output<unsigned char>(2, {0, 0, 1, 1});
    auto view = problem.view<unsigned char>();
    int split = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        koML::testing::seedThreadRandom(seed);
        auto candidate = koML::RdOrdSplitter<unsigned char, float>{}.findSplit(*view, 0);
        if (!candidate) continue;
        ++split;
        EXPECT_TRUE(std::isfinite(thresholdOf<float>(*candidate)));
    }
    EXPECT_GT(split, 0);
}

// Whether any draw can part a row at `smallest` (first side) from one at `limit` (second side).
TEST(RdOrdSplitter, SomeDrawSplits) {
    const float inf = std::numeric_limits<float>::infinity();
    struct tCase {
        const char* what;
        float min, max; // the node's range
        float smallest, limit;
        bool splits;
    };
    const tCase cases[] = {
        {"two values, the range between them", 1.0f, 2.0f, 1.0f, 2.0f, true},
        {"adjacent values", 1.0f, std::nextafter(1.0f, 2.0f), 1.0f, std::nextafter(1.0f, 2.0f), true},
        {"one value", 1.0f, 1.0f, 1.0f, 1.0f, false},
        {"a NaN row on the second side", 1.0f, 1.0f, 1.0f, inf, false},
        {"values at +-3e38", -3e38f, 3e38f, -3e38f, 3e38f, true},
        // A weightless row far below widens the range: no draw lands between the last two floats
        // below 1e6 (draws step by about 1e6 * 2^-24 there).
        {"no draw reaches the gap", 0.0f, 1e6f, 999999.9375f, 1e6f, false},
        {"-inf below the range", 2.0f, 3.0f, -inf, 2.0f, true},
    };
    for (const tCase& c : cases) {
        koML::tDrawRange<float> range(c.min, c.max);
        range.widen(c.min);
        range.widen(c.max);
        EXPECT_EQ(koML::someDrawSplits(range, c.smallest, c.limit), c.splits) << c.what;
    }
    // Reversed (no finite value: the range stays at the bounds, which every draw lies between).
    EXPECT_TRUE(koML::someDrawSplits(koML::tDrawRange<double>(0.0, 1.0), -std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::infinity()));
}

// Bounds 0 and 10, node values 12 and 15: the range is [10, 15]; rows below t go first, NaN second.
TEST(RdOrdSplitter, RangeFromTheNodeAndSidesOfEveryRow) {
    tProblem problem(4);
    problem.input<float>(numerical<float>("x", 0.0f, 10.0f),
                         {12.0f, 15.0f, std::numeric_limits<float>::quiet_NaN(), 12.0f});
    problem.output<unsigned char>(2, {0, 1, 1, 0});
    auto view = problem.view<unsigned char>();
    bool split = false;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        koML::testing::seedThreadRandom(seed);
        auto candidate = koML::RdOrdSplitter<unsigned char, float>{}.findSplit(*view, 0);
        if (!candidate) continue; // t <= 12 leaves the first side empty
        split = true;
        const float t = thresholdOf<float>(*candidate);
        EXPECT_GT(t, 12.0f);
        EXPECT_LT(t, 15.0f);
        EXPECT_EQ(candidate->score, 0.0f); // {0, 0} | {1, 1 (NaN)}
    }
    EXPECT_TRUE(split);
}

TEST(RdOrdSplitter, NoCandidateWithoutTwoWeightedSides) {
    tProblem problem(3);
    problem.input<float>(numerical<float>("same", 0.0f, 1.0f), {0.5f, 0.5f, 0.5f});
    problem.input<double>(numerical<double>("x", 0.0, 1.0), {0.2, 0.4, 0.6});
    problem.output<bool>(2, {false, true, false});
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        koML::testing::seedThreadRandom(seed);
        EXPECT_FALSE((koML::RdOrdSplitter<bool, float>{}.findSplit(*problem.view<bool>(), 0)));
        // Both sides receive rows but the first side's rows weigh 0.
        EXPECT_FALSE((koML::RdOrdSplitter<bool, double>{}.findSplit(*problem.view<bool>({0.0f, 0.0f, 1.0f}), 1)));
    }
}

TEST(RdOrdSplitter, IntegerAndBoolFeaturesEndTheProgram) {
    tProblem problem(2);
    problem.input<unsigned char>(numerical<unsigned char>("u", 0, 9), {1, 2});
    problem.input<int>(numerical<int>("i", 0, 9), {1, 2});
    problem.output<bool>(2, {false, true});
    auto view = problem.view<bool>();
    EXPECT_EXIT_MESSAGE((koML::tRandomSplitTables<bool>::ordered[2](*view, 0)), "RdOrdSplitter, unsupported data type: 2");
    EXPECT_EXIT_MESSAGE((koML::searchRandom(*view, 1)), "RdOrdSplitter, unsupported data type: 8");
    EXPECT_FALSE(koML::tRandomSplitTables<bool>::ordered[0](*view, 0));
    EXPECT_FALSE(koML::tRandomSplitTables<bool>::unordered[8](*view, 1));
}

// Draws 0.7, 0.2, 0.5 and 0.49 for four values: codes 1 and 3 leave the set, code 2 (0.5) stays.
TEST(RdUnordSplitter, DrawsPickTheSubset) {
    const float draws[] = {0.7f, 0.2f, 0.5f, 0.49f};
    std::size_t next = 0;
    EXPECT_EQ(koML::drawValueSet(4, [&] { return draws[next++]; }), (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(next, 4u);
}

// The set {1, 3} over the rows (code, class) (0, 0), (1, 1), (2, 0), (3, 0): first side {2, 0},
// second {1, 1}, score 0.5, as for every set of two codes (3 draws in 8 give one: 60 seeds all miss
// with odds below 10^-12); and every call draws exactly one value per code, in code order,
// whatever the rows: the draws of two calls over four codes are those of one call over eight.
TEST(RdUnordSplitter, SidesScoreAndOneDrawPerCode) {
    tProblem problem(4);
    problem.input<unsigned char>(nominal<unsigned char>("four", 4), {0, 1, 2, 3});
    problem.input<unsigned char>(nominal<unsigned char>("eight", 8), {0, 1, 2, 3});
    problem.output<unsigned char>(2, {0, 1, 0, 0});
    auto view = problem.view<unsigned char>();
    auto empty = problem.view<unsigned char>({0.0f, 0.0f, 0.0f, 0.0f});
    bool scored = false;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        koML::testing::seedThreadRandom(seed);
        auto first = koML::RdUnordSplitter<unsigned char, unsigned char>{}.findSplit(*view, 0);
        auto second = koML::RdUnordSplitter<unsigned char, unsigned char>{}.findSplit(*empty, 0);
        EXPECT_FALSE(second); // an empty view draws and gives no candidate
        koML::testing::seedThreadRandom(seed);
        auto both = koML::RdUnordSplitter<unsigned char, unsigned char>{}.findSplit(*view, 1);
        if (!first || !both) continue;
        const std::vector<bool> eight = setOf(*both);
        EXPECT_EQ(setOf(*first), std::vector<bool>(eight.begin(), eight.begin() + 4)) << seed;
        if (std::ranges::count(setOf(*first), true) == 2) { // {2, 0} against {1, 1}
            EXPECT_EQ(first->score, 0.5f);
            scored = true;
        }
    }
    EXPECT_TRUE(scored);
}

TEST(RdUnordSplitter, NoCandidateWhenOneSideHoldsEveryRow) {
    tProblem problem(3);
    problem.input<bool>(nominal<bool>("one", 2), {true, true, true});
    problem.output<bool>(2, {false, true, false});
    auto view = problem.view<bool>();
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        koML::testing::seedThreadRandom(seed);
        EXPECT_FALSE((koML::RdUnordSplitter<bool, bool>{}.findSplit(*view, 0)));
    }
}
