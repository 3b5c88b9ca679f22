// The class-weighted subsample and the prototype sample, on small views whose outcome every draw
// shares, and by properties that hold for every draw.

#include "forests/sampling_value/Samplers.h"

#include "core/Random.h"
#include "growers/common/Problem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace greedyTest;

namespace {

using u8 = unsigned char;

std::vector<std::pair<std::uint64_t, float>> rowsOf(const koML::LabeledDataSet<u8>& view) {
    std::vector<std::pair<std::uint64_t, float>> rows;
    for (const koML::tWeightedIndex& row : view.rows()) rows.emplace_back(row.row, row.weight);
    return rows;
}

// Six rows of class 0 followed by two of class 1, one float feature.
tProblem sixAndTwo() {
    tProblem problem(8);
    problem.input<float>(numerical<float>("x", 0.0f, 1.0f), {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f});
    problem.output<u8>(2, {0, 0, 0, 0, 0, 0, 1, 1});
    return problem;
}

TEST(ClassWeightedSubsample, EveryClassCarriesTheSameWeight) {
    tProblem problem = sixAndTwo();
    const float one = 1.0f;
    auto view = koML::classWeightedSubsample<u8>(&one, problem.view<u8>());
    ASSERT_EQ(view->size(), 8u);
    for (std::size_t r = 0; r < 6; ++r) EXPECT_EQ(view->rows()[r].weight, 0.6666667f);
    EXPECT_EQ(view->rows()[6].weight, 2.0f);
    EXPECT_EQ(view->classWeight(0), 4.0f);
    EXPECT_EQ(view->classWeight(1), 4.0f);
    EXPECT_EQ(view->total(), 8.0f);

    // Rows of one class leave with one weight whatever they weighed; a NaN rate keeps every row.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto uneven = koML::classWeightedSubsample<u8>(&nan, problem.view<u8>({1, 2, 3, 1, 1, 1, 4, 2}));
    ASSERT_EQ(uneven->size(), 8u);
    const float classZero = 1.0f / (9.0f * (2.0f * (1.0f / 15.0f)));
    for (std::size_t r = 0; r < 6; ++r) EXPECT_EQ(uneven->rows()[r].weight, classZero);
    EXPECT_FLOAT_EQ(uneven->classWeight(0), 6 * classZero);

    // A rate of 0 keeps no row.
    const float zero = 0.0f;
    auto none = koML::classWeightedSubsample<u8>(&zero, problem.view<u8>());
    EXPECT_EQ(none->size(), 0u);
    EXPECT_EQ(none->total(), 0.0f);
}

TEST(ClassWeightedSubsample, AViewWithAnEmptyClassIsLeftAsItIs) {
    tProblem problem(3);
    problem.input<float>(numerical<float>("x", 0.0f, 1.0f), {0, 0.5f, 1});
    problem.output<u8>(3, {0, 0, 1});
    const float half = 0.5f;
    auto view = problem.view<u8>({1, 2, 3});
    const auto before = rowsOf(*view);
    view = koML::classWeightedSubsample<u8>(&half, std::move(view));
    EXPECT_EQ(rowsOf(*view), before);
    auto empty = koML::classWeightedSubsample<u8>(&half, problem.view<u8>({0, 0, 0}));
    EXPECT_EQ(empty->size(), 3u);
}

TEST(ClassWeightedSubsample, HalfTheRowsByEveryDraw) {
    const std::size_t n = 200;
    tProblem problem(n);
    std::vector<float> x(n);
    std::vector<u8> labels(n);
    for (std::size_t r = 0; r < n; ++r) labels[r] = r % 5 == 0 ? 1 : 0;
    problem.input<float>(numerical<float>("x", 0.0f, 1.0f), x);
    problem.output<u8>(2, labels);
    const float half = 0.5f;
    const float weights[2] = {1.0f / (160.0f * (2.0f * (1.0f / 200.0f))), 1.0f / (40.0f * (2.0f * (1.0f / 200.0f)))};
    for (int round = 0; round < 5; ++round) {
        auto view = koML::classWeightedSubsample<u8>(&half, problem.view<u8>());
        double sums[2] = {0, 0};
        std::uint64_t previous = 0;
        for (std::size_t i = 0; i < view->size(); ++i) {
            const koML::tWeightedIndex& row = view->rows()[i];
            EXPECT_TRUE(i == 0 || row.row > previous); // in their incoming order
            previous = row.row;
            EXPECT_EQ(row.weight, weights[labels[row.row]]);
            sums[labels[row.row]] += row.weight;
        }
        EXPECT_FLOAT_EQ(view->classWeight(0), static_cast<float>(sums[0]));
        EXPECT_FLOAT_EQ(view->classWeight(1), static_cast<float>(sums[1]));
    }
}

// Rows A, B (equal to A) and C of class 0 and D of class 1 (the rarest), along one feature.
tProblem prototypes(std::vector<float> x) {
    tProblem problem(4);
    problem.input<float>(numerical<float>("x", 0.0f, 1.0f), x);
    problem.output<u8>(2, {0, 0, 0, 1});
    return problem;
}

TEST(PrototypeSample, TheDistanceRulesOnViewsEveryDrawAgreesOn) {
    // With one or two rows accepted, both drawn rows are the first one: B lies at distance 0 from
    // it and is dropped, C lies farther from it than it from itself and is kept, D is of the
    // rarest class. A rate just below 1 drops no row.
    const float keep = 0.99999994f;
    tProblem problem = prototypes({0, 0, 1, 0.5f});
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        koML::testing::seedThreadRandom(seed);
        auto view = koML::prototypeSample<u8>(&keep, problem.view<u8>({1, 1, 2, 3}));
        EXPECT_EQ(rowsOf(*view), (std::vector<std::pair<std::uint64_t, float>>{{0, 1}, {2, 2}, {3, 3}}));
        EXPECT_EQ(view->classWeight(0), 3.0f);
        EXPECT_EQ(view->classWeight(1), 3.0f);
        EXPECT_EQ(view->total(), 6.0f);
    }

    // A numerical feature whose bounds are equal adds nothing (rather than NaN) beside one that
    // separates C from A.
    tProblem flat(4);
    flat.input<float>(numerical<float>("same", 5.0f, 5.0f), {5, 5, 5, 5});
    flat.input<float>(numerical<float>("x", 0.0f, 1.0f), {0, 0, 1, 0.5f});
    flat.output<u8>(2, {0, 0, 0, 1});
    EXPECT_EQ(koML::prototypeSample<u8>(&keep, flat.view<u8>())->size(), 3u);

    // Without input features every distance is 0: the first row and the rarest class stay.
    tProblem featureless(4);
    featureless.output<u8>(2, {0, 0, 0, 1});
    EXPECT_EQ(rowIndices(*koML::prototypeSample<u8>(&keep, featureless.view<u8>())), (std::vector<std::uint64_t>{0, 3}));

    // Equal smallest shares: the lower class is the rarest; one class alone keeps every row.
    tProblem even(4);
    even.output<u8>(2, {1, 1, 0, 0});
    EXPECT_EQ(rowIndices(*koML::prototypeSample<u8>(&keep, even.view<u8>())), (std::vector<std::uint64_t>{0, 2, 3}));
    tProblem single(3);
    single.output<u8>(1, {0, 0, 0});
    EXPECT_EQ(koML::prototypeSample<u8>(&keep, single.view<u8>())->size(), 3u);
}

TEST(PrototypeSample, ViewsOutsideItsDomainAndRatesAtTheEdges) {
    tProblem problem = prototypes({0, 0, 1, 0.5f});
    const float half = 0.5f;
    // A class without weight, or no weight at all: untouched.
    auto zeroClass = koML::prototypeSample<u8>(&half, problem.view<u8>({1, 1, 1, 0}));
    EXPECT_EQ(zeroClass->size(), 4u);
    EXPECT_EQ(koML::prototypeSample<u8>(&half, problem.view<u8>({0, 0, 0, 0}))->size(), 4u);
    // Below 0 every row is dropped.
    const float negative = -1.0f;
    EXPECT_EQ(koML::prototypeSample<u8>(&negative, problem.view<u8>())->size(), 0u);
    // At 1 or above, or NaN, the forest's sampler leaves the copy whole.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float rate : {1.0f, 2.0f, nan})
        EXPECT_EQ(koML::prototypeSampleBelowOne<u8>(&rate, problem.view<u8>())->size(), 4u);
}

TEST(PrototypePosition, DrawsAnAcceptedRowAndNeverOnePastTheLast) {
    EXPECT_EQ(koML::prototypePosition(0.99999994f, 1), 0u);
    EXPECT_EQ(koML::prototypePosition(0.99999994f, 2), 0u); // the factor is n - 1
    EXPECT_EQ(koML::prototypePosition(0.5f, 5), 2u);
    // n - 1 = 2^24 + 3 is 2^24 + 4 = n in single precision: the largest draw stays below n - 1, and a
    // product at n itself (a draw at the bound) is clamped to the last accepted row.
    const std::size_t n = (std::size_t{1} << 24) + 4;
    EXPECT_LT(koML::prototypePosition(0.99999994f, n), n - 1);
    EXPECT_EQ(koML::prototypePosition(1.0f, n), n - 1);
}

} // namespace
