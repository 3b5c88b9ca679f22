/*
 * Checks that partitionRows turns a node's view, a feature index, a split condition and a score
 * into a split with two leaf children, and copies the feature index, condition and score into that
 * split. The tests check which rows reach each child, that rows keep their list order and weights,
 * and that each child keeps its own totals and class weights. Threshold conditions send values
 * below the threshold to the first child. Value-set conditions send their marked codes to the
 * second child. An empty node gives two empty leaves.
 */
#include "growers/common/PartitionRows.h"

#include "Problem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace greedyTest;
using koML::partitionRows;

namespace {

// The threshold is wrapped as a DataValue of type D, and partitionRows<T, D> reads the column as
// D, so D must be the column's value type.
template <class T, class D>
std::unique_ptr<koML::tPartitionSplit<T>> partitionBy(const koML::LabeledDataSet<T>& view, std::size_t feature,
                                                      D threshold, float score = 0.25f) {
    return partitionRows<T, D>({&view, feature, koML::makeThresholdCondition(koML::DataValue(threshold)), score});
}

template <class T>
std::vector<std::uint64_t> firstRows(const koML::tPartitionSplit<T>& split) {
    return rowIndices(leafView(*split.first));
}
template <class T>
std::vector<std::uint64_t> secondRows(const koML::tPartitionSplit<T>& split) {
    return rowIndices(leafView(*split.second));
}

using tRows = std::vector<std::uint64_t>;

} // namespace

// Rows keep their list order and weights in both children; each child's sums are its own.
TEST(PartitionRows, OrderWeightsAndClassWeights) {
    tProblem problem(6);
    problem.input<float>(numerical<float>("x", 0.0f, 10.0f), {5.0f, 1.0f, 7.0f, 2.0f, 5.0f, 9.0f});
    problem.output<unsigned int>(3, {0, 1, 0, 1, 0, 1});
    auto view = problem.view<unsigned int>({0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f});
    // Visit the rows in a shuffled list order: 5, 3, 0, 1, 4, 2.
    koML::LabeledDataSet<unsigned int> shuffled(&problem.io);
    // The list holds rows 5, 3, 0, 1, 4, 2, with x values 9, 2, 5, 1, 5, 7 and weights 3.0, 2.0,
    // 0.5, 1.0, 2.5, 1.5.
    for (std::size_t p : {5, 3, 0, 1, 4, 2}) shuffled.addRow(view->rows()[p]);

    auto split = partitionBy(shuffled, 0, 5.0f, 0.75f);
    EXPECT_EQ(split->featureIndex, 0u);
    EXPECT_EQ(split->score, 0.75f);
    EXPECT_EQ(std::get<float>(std::get<0>(split->condition)), 5.0f);
    // Only x = 2 (row 3) and x = 1 (row 1) lie below 5, and they stay in list order.
    EXPECT_EQ(firstRows(*split), (tRows{3, 1}));
    EXPECT_EQ(secondRows(*split), (tRows{5, 0, 4, 2})); // 5.0 equals the threshold: second child

    const auto& first = leafView(*split->first);
    const auto& second = leafView(*split->second);
    EXPECT_EQ(first.rows()[0].weight, 2.0f);
    EXPECT_EQ(first.rows()[1].weight, 1.0f);
    EXPECT_EQ(first.total(), 3.0f);
    // The second child's total is 3.0 + 0.5 + 2.5 + 1.5 = 7.5. Its class 0 holds rows 0, 4 and 2
    // (0.5 + 2.5 + 1.5 = 4.5), and its class 1 holds row 5 (3.0).
    EXPECT_EQ(second.total(), 7.5f);
    ASSERT_EQ(first.classCount(), 3u);
    EXPECT_EQ(first.classWeight(0), 0.0f);
    EXPECT_EQ(first.classWeight(1), 3.0f);
    EXPECT_EQ(first.classWeight(2), 0.0f);
    EXPECT_EQ(second.classWeight(0), 4.5f);
    EXPECT_EQ(second.classWeight(1), 3.0f);
    EXPECT_EQ(second.classWeight(2), 0.0f);
    // The node's view is only read.
    EXPECT_EQ(shuffled.size(), 6u);
}

TEST(PartitionRows, NanGoesToTheSecondChild) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    tProblem problem(4);
    problem.input<float>(numerical<float>("x", 0.0f, 10.0f), {1.0f, nan, 3.0f, 2.0f});
    problem.input<double>(numerical<double>("y", 0.0, 10.0), {1.0, std::nan(""), 3.0, 2.0});
    problem.output<bool>(2, {false, true, false, true});
    auto view = problem.view<bool>();
    auto split = partitionBy(*view, 0, 2.0f);
    EXPECT_EQ(firstRows(*split), (tRows{0}));
    // Row 1 is NaN and goes second. Row 3 equals the threshold of 2 and also goes second, so only
    // row 0 (value 1) is below.
    EXPECT_EQ(secondRows(*split), (tRows{1, 2, 3}));
    split = partitionBy(*view, 1, 2.0);
    EXPECT_EQ(firstRows(*split), (tRows{0}));
    EXPECT_EQ(secondRows(*split), (tRows{1, 2, 3}));
    split = partitionBy(*view, 0, nan); // a NaN threshold sends every row to the second child
    EXPECT_EQ(firstRows(*split), (tRows{}));
    EXPECT_EQ(secondRows(*split), (tRows{0, 1, 2, 3}));
}

TEST(PartitionRows, ThresholdsCompareInTheColumnType) {
    tProblem problem(4);
    problem.input<signed char>(numerical<signed char>("s", -100, 100), {-1, 0, 5, -100});
    problem.input<unsigned long long>(numerical<unsigned long long>("u", 0, ~0ull), {~0ull, 0, 7, 1});
    problem.input<bool>(numerical<bool>("b", false, true), {true, false, false, true});
    problem.input<unsigned char>(nominal<unsigned char>("n", 3, true), {2, 0, 1, 2});
    problem.output<unsigned char>(2, {0, 1, 0, 1});
    auto view = problem.view<unsigned char>();
    // Only -1 (row 0) and -100 (row 3) are below 0.
    EXPECT_EQ(firstRows(*partitionBy(*view, 0, static_cast<signed char>(0))), (tRows{0, 3})); // -1 < 0
    // The largest unsigned value in row 0 compares as unsigned, so only 0 (row 1) and 1 (row 3)
    // lie below 7.
    EXPECT_EQ(firstRows(*partitionBy(*view, 1, 7ull)), (tRows{1, 3}));
    EXPECT_EQ(firstRows(*partitionBy(*view, 2, false)), (tRows{}));     // false: all second
    EXPECT_EQ(firstRows(*partitionBy(*view, 2, true)), (tRows{1, 2}));  // false below true
    // A nominal attribute marked ordered splits its codes by a threshold.
    EXPECT_EQ(firstRows(*partitionBy(*view, 3, static_cast<unsigned char>(2))), (tRows{1, 2}));
    // A threshold no value reaches: the first child is an empty leaf all the same.
    auto split = partitionBy(*view, 0, static_cast<signed char>(-128));
    // -128 is below every value in the column, so no row goes first.
    EXPECT_EQ(leafView(*split->first).size(), 0u);
    EXPECT_EQ(leafView(*split->first).total(), 0.0f);
    // The empty first leaf still has the label's two classes.
    EXPECT_EQ(leafView(*split->first).classCount(), 2u);
    EXPECT_EQ(secondRows(*split), (tRows{0, 1, 2, 3}));
}

TEST(PartitionRows, ValueSetsSendTheirCodesToTheSecondChild) {
    tProblem problem(5);
    problem.input<unsigned short>(nominal<unsigned short>("n", 4), {3, 0, 1, 2, 3});
    problem.output<unsigned long long>(2, {0, 1, 0, 1, 0});
    auto view = problem.view<unsigned long long>();
    auto input = koML::tPartitionInput<unsigned long long>{
        view.get(), 0, koML::makeValueSetCondition({false, true, false, true}), 1.5f};
    auto split = partitionRows<unsigned long long, unsigned short>(input);
    // Codes 1 and 3 are marked. Rows 0, 2 and 4 hold codes 3, 1 and 3 and go second, while rows 1
    // and 3 (codes 0 and 2) go first.
    EXPECT_EQ(firstRows(*split), (tRows{1, 3}));
    EXPECT_EQ(secondRows(*split), (tRows{0, 2, 4}));
    // The split owns its own copy of the set.
    (*std::get<1>(input.condition))[0] = true;
    // Changing the input's set after the call leaves the split's condition as it was.
    EXPECT_EQ(*std::get<1>(split->condition), (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(split->score, 1.5f);

    auto none = partitionRows<unsigned long long, unsigned short>(
        {view.get(), 0, koML::makeValueSetCondition({false, false, false, false}), 0.0f});
    // With no code marked, every row goes to the first child.
    EXPECT_EQ(firstRows(*none), (tRows{0, 1, 2, 3, 4}));
    EXPECT_EQ(secondRows(*none), (tRows{}));
}

TEST(PartitionRows, EmptyNodeGivesTwoEmptyLeaves) {
    tProblem problem(2);
    problem.input<float>(numerical<float>("x", 0.0f, 1.0f), {0.1f, 0.9f});
    problem.output<bool>(2, {false, true});
    koML::LabeledDataSet<bool> empty(&problem.io);
    // No rows were added, so both children come out with size 0.
    auto split = partitionBy(empty, 0, 0.5f);
    EXPECT_EQ(leafView(*split->first).size(), 0u);
    EXPECT_EQ(leafView(*split->second).size(), 0u);
}
