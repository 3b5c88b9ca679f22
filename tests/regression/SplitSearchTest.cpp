/*
 * Checks the random split searches for ordered and unordered features, the score of a split, and
 * the partition that applies a chosen split. scoreOfSides recomputes a score from the rows on each
 * side. expectSoundCandidates draws many candidates and requires each one to leave rows on both
 * sides and to match that recomputed score. The search and partition tables, indexed by data type,
 * are checked for the types they split, the types that end the process, and the types that give no
 * candidate.
 */
#include "support/RegressionFixture.h"
#include "support/ExitTest.h"

#include "core/Random.h"
#include "regression/RegressionPartition.h"
#include "regression/RegressionSplitters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using tovanTest::RegressionProblem;

// The score recomputed from the two sides' targets and weights.
float scoreOfSides(const std::vector<std::pair<double, float>>& first, const std::vector<std::pair<double, float>>& second,
                   float totalWeight) {
    // Side statistics are built row by row with add, from each row's target and weight.
    koML::tRegressionSideStatistics a;
    koML::tRegressionSideStatistics b;
    for (auto [y, w] : first) a.add(y, w);
    for (auto [y, w] : second) b.add(y, w);
    return koML::regressionSplitScore(a, b, totalWeight);
}

// Side variances here divide by n - 1: {1, 3} gives 2 / 1 = 2, and {2, 4, 9} gives 26 / 2 = 13.
TEST(RegressionSplitScore, WeighsUnweightedSideVariancesBySideWeight) {
    // Sides {1, 3} and {2, 4, 9} with unit weights: (2 * 2 + 3 * 13) / 5.
    EXPECT_FLOAT_EQ(scoreOfSides({{1, 1}, {3, 1}}, {{2, 1}, {4, 1}, {9, 1}}, 5.0f), (2.0f * 2.0f + 3.0f * 13.0f) / 5.0f);
    // Weight 2 on every row doubles side weights and total alike: the same score.
    EXPECT_FLOAT_EQ(scoreOfSides({{1, 2}, {3, 2}}, {{2, 2}, {4, 2}, {9, 2}}, 10.0f),
                    (2.0f * 2.0f + 3.0f * 13.0f) / 5.0f);
    // A side of one row adds nothing; two sides of one row each score 0.
    EXPECT_FLOAT_EQ(scoreOfSides({{1, 1}}, {{2, 1}, {4, 1}}, 3.0f), 2.0f * 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(scoreOfSides({{1, 1}}, {{5, 1}}, 2.0f), 0.0f);
}

// Every candidate of a random search: both sides hold rows, and its score is that of its sides.
template <class Search>
void expectSoundCandidates(const koML::ValuedDataSet<float>& view, Search search, int draws) {
    // Only input 0 is searched and tested.
    const koML::Feature& feature = *view.features->inputs[0];
    int found = 0;
    for (int i = 0; i < draws; ++i) {
        std::optional<koML::tSplitCandidate> candidate = search(view, 0);
        // A draw may find no split. Only found candidates are checked, but at least one must turn
        // up.
        if (!candidate) continue;
        ++found;
        std::vector<std::pair<double, float>> first, second;
        for (const koML::tWeightedIndex& row : view.rows) {
            // A row whose value passes the condition goes to the second side, the same side the
            // partition tests show.
            const bool right = feature.attribute->test(candidate->condition, feature.get(row.row));
            (right ? second : first).emplace_back(view.target(row.row), row.weight);
        }
        ASSERT_FALSE(first.empty());
        ASSERT_FALSE(second.empty());
        // The score is recomputed with the view's total weight, and the candidate's score must
        // equal it.
        EXPECT_FLOAT_EQ(candidate->score, scoreOfSides(first, second, view.totalWeight));
    }
    EXPECT_GT(found, 0);
}

TEST(RdOrdRegSplitter, EveryCandidateSplitsTheRowsAndScoresItsSides) {
    koML::testing::seedThreadRandom(11);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    RegressionProblem<float> problem({1, 4, 2, 8, 5, 7});
    // The NaN row must still land on one side without leaving the other side empty.
    problem.numerical<float>("x", {0.5f, 1.5f, nan, 2.5f, 3.5f, 4.5f});
    expectSoundCandidates(problem.view(), &koML::RdOrdRegSplitter<float>::findSplit<float>, 200);

    RegressionProblem<float> wide({1, 4, 2, 8});
    // Weight 2 on every row, with a double column spanning ±1e6.
    wide.numerical<double>("x", {-1e6, 3.0, 7.0, 1e6});
    expectSoundCandidates(wide.view(2.0f), &koML::RdOrdRegSplitter<float>::findSplit<double>, 200);
}

// Values at +-3e38 (whose difference overflows float), at the double limits, and finite values
// beside infinities are split by finite thresholds.
TEST(RdOrdRegSplitter, OverflowingRangesAndInfiniteValuesAreSplit) {
    koML::testing::seedThreadRandom(13);
    const float inf = std::numeric_limits<float>::infinity();
    RegressionProblem<float> far({0, 0, 100, 100});
    far.numericalWithin<float>("x", -3e38f, 3e38f, {-3e38f, -3e38f, 3e38f, 3e38f});
    expectSoundCandidates(far.view(), &koML::RdOrdRegSplitter<float>::findSplit<float>, 20);
    constexpr double largest = std::numeric_limits<double>::max();
    RegressionProblem<float> limits({0, 100, 0});
    limits.numericalWithin<double>("x", -largest, largest, {-largest, largest, -largest});
    expectSoundCandidates(limits.view(), &koML::RdOrdRegSplitter<float>::findSplit<double>, 20);
    RegressionProblem<float> infinite({0, 5, 10, 100});
    // The declared range 0 to 10 leaves out the infinite values, which the search must still place
    // on a side.
    infinite.numericalWithin<float>("x", 0.0f, 10.0f, {-inf, 2.0f, 4.0f, inf});
    expectSoundCandidates(infinite.view(), &koML::RdOrdRegSplitter<float>::findSplit<float>, 20);
}

TEST(RdOrdRegSplitter, EqualValuesOfferNoCandidate) {
    // Every row would land on the second side and leave the first one empty.
    RegressionProblem<float> problem({1, 4, 2});
    problem.numerical<float>("x", {3, 3, 3});
    // None of the twenty tries may return a candidate.
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(koML::RdOrdRegSplitter<float>::findSplit<float>(problem.view(), 0));
}

TEST(RdUnordRegSplitter, EveryCandidateSplitsTheRowsAndOneValueNeverSplits) {
    koML::testing::seedThreadRandom(12);
    RegressionProblem<float> problem({1, 4, 2, 8, 5, 7});
    problem.nominal<unsigned char>("c", 3, {0, 1, 2, 0, 1, 2});
    // With three codes, a value set can put some codes on each side.
    expectSoundCandidates(problem.view(), &koML::RdUnordRegSplitter<float>::findSplit<unsigned char>, 100);

    RegressionProblem<double> single({1, 4, 2});
    single.nominal<bool>("b", 1, {false, false, false});
    // A single code cannot be split into two non-empty sides.
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(koML::RdUnordRegSplitter<double>::findSplit<bool>(single.view(), 0));
}

TEST(RegressionSearchTables, ServeTheSupportedTypesAndRefuseOrderedIntegers) {
    RegressionProblem<float> problem({1, 4, 2});
    problem.numericalOfType<signed char>("i8", {1, 2, 3}).numericalOfType<int>("i32", {1, 2, 3});
    const auto& ordered = koML::orderedRegressionSearchTable<float>();
    const auto& unordered = koML::unorderedRegressionSearchTable<float>();
    // Ordered searches on i8 and bool columns end the process with exactly these messages.
    EXPECT_EXIT_MESSAGE(ordered[koML::dataTypeI8](problem.view(), 0), "RdOrdRegSplitter, unsupported data type: 6");
    EXPECT_EXIT_MESSAGE(ordered[koML::dataTypeBool](problem.view(), 0), "RdOrdRegSplitter, unsupported data type: 1");
    // A void column yields no candidate instead of ending the process.
    EXPECT_FALSE(ordered[koML::dataTypeVoid](problem.view(), 0));
    // Unordered searches on input 1 give no candidate through both the i32 and the f64 entries.
    EXPECT_FALSE(unordered[koML::dataTypeI32](problem.view(), 1));
    EXPECT_FALSE(unordered[koML::dataTypeF64](problem.view(), 1));
}

TEST(RegressionPartition, ThresholdsSendEqualAndNaNValuesSecondAndKeepRowOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    RegressionProblem<float> problem({1, 10, 3, 20, 30});
    problem.numerical<float>("x", {1.0f, 2.5f, 2.0f, nan, 9.0f});
    const koML::ValuedDataSet<float> view = problem.view();
    // Splits x at 2.5. The score 0.25 passed in comes back unchanged as the split's score.
    auto split = koML::regressionPartitionTable<float>()[koML::dataTypeF32](
        {&view, 0, koML::makeThresholdCondition(koML::DataValue(2.5f)), 0.25f});
    const auto& first = *std::get<2>(*split->first);
    const auto& second = *std::get<2>(*split->second);
    // 1.0 and 2.0 are below 2.5 and go first. 2.5 itself, NaN and 9.0 go second. Each side keeps
    // its rows in their original order.
    ASSERT_EQ(first.rows.size(), 2u);
    EXPECT_EQ(first.rows[0].row, 0u);
    EXPECT_EQ(first.rows[1].row, 2u);
    EXPECT_FLOAT_EQ(first.totalWeight, 2.0f);
    EXPECT_FLOAT_EQ(first.mean, 2.0f);
    // The first side's targets are 1 and 3: weight 2, mean 2, m2 = (1 - 2)² + (3 - 2)² = 2.
    EXPECT_FLOAT_EQ(first.m2, 2.0f);
    ASSERT_EQ(second.rows.size(), 3u);
    EXPECT_EQ(second.rows[0].row, 1u);
    EXPECT_EQ(second.rows[1].row, 3u);
    EXPECT_EQ(second.rows[2].row, 4u);
    EXPECT_FLOAT_EQ(split->score, 0.25f);
}

TEST(RegressionPartition, ValueSetsSendCodesInTheSetSecondAndUnknownCodesFirst) {
    RegressionProblem<double> problem({1, 2, 3, 4});
    problem.nominal<unsigned short>("c", 3, {0, 1, 2, 7});
    const koML::ValuedDataSet<double> view = problem.view();
    // Codes 1 and 2 are in the set and go second. Codes 0 and 7 are not in it and go first.
    auto split = koML::regressionPartitionTable<double>()[koML::dataTypeU16](
        {&view, 0, koML::makeValueSetCondition({false, true, true}), 0.0f});
    const auto& first = *std::get<2>(*split->first);
    const auto& second = *std::get<2>(*split->second);
    ASSERT_EQ(first.rows.size(), 2u);
    EXPECT_EQ(first.rows[0].row, 0u);
    EXPECT_EQ(first.rows[1].row, 3u); // code 7 is beyond the set
    ASSERT_EQ(second.rows.size(), 2u);
    // The second side's targets are 2 and 3, so its mean is 2.5.
    EXPECT_FLOAT_EQ(second.mean, 2.5f);
    // A void column cannot be split, and the partition table ends the process.
    EXPECT_EXIT_MESSAGE(koML::regressionPartitionTable<double>()[koML::dataTypeVoid](
                            {&view, 0, koML::makeValueSetCondition({true}), 0.0f}),
                        "Cannot split on feature of type void.");
}

} // namespace
