/*
 * Tests the weighted running statistics of ValuedDataSet (total weight, mean and m2) and the
 * conversion of partition trees into standalone regression trees. leafOver wraps a copy of a view
 * in a partition leaf, converts it, and returns the leaf. The cases show that predictedValue
 * follows the mean and confidenceScore follows sqrt(m2 / (W − 1)), with 0 when W is below 2. The
 * tree tests check that conversion copies value sets, and that converting, copying, looking up in
 * and freeing a very long chain all complete.
 */
#include "support/RegressionFixture.h"

#include "regression/RegressionPartitionTree.h"
#include "regression/RegressionTree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using tovanTest::RegressionProblem;

// The view is copied into the partition leaf, so the caller's view stays untouched.
koML::tRegressionLeaf<float> leafOver(const koML::ValuedDataSet<float>& view) {
    auto partition = koML::makeRegressionPartitionLeaf<float>(std::make_unique<koML::ValuedDataSet<float>>(view));
    auto tree = koML::toRegressionTree<float>(*partition);
    // Returns a copy of the converted tree's leaf alternative, so the returned value outlives the
    // tree.
    return std::get<2>(*tree);
}

struct tAddRowCase {
    std::vector<float> targets;
    std::vector<std::uint64_t> rows; // added in this order, weight 1
    // The expected figures for the view and its leaf once the rows above have been added.
    float totalWeight, mean, m2, confidence;
};

TEST(ValuedDataSet, AddRowKeepsWeightMeanAndM2AndTheLeafReadsThem) {
    // Worked case: targets 1, 2, 3 give mean 2 and m2 = 1 + 0 + 1 = 2, so the confidence is sqrt(2
    // / (3 − 1)) = 1. In the bootstrap case, row 0 (target 7) is added twice and row 1 never
    // enters, so m2 stays 0.
    const std::vector<tAddRowCase> cases = {
        {{1, 2, 3}, {0, 1, 2}, 3, 2, 2, 1},                // the running update of 1, 2, 3
        {{1, 3}, {0, 1}, 2, 2, 2, std::sqrt(2.0f)},         // two rows: confidence sqrt 2
        {{5}, {0}, 1, 5, 0, 0},                             // one row: W < 2, confidence 0
        {{4, 9}, {}, 0, 0, 0, 0},                           // empty view predicts 0
        {{7, 1}, {0, 0}, 2, 7, 0, 0},                       // the same row twice (bootstrap)
    };
    for (const tAddRowCase& c : cases) {
        RegressionProblem<float> problem(c.targets);
        koML::ValuedDataSet<float> view(&problem.io);
        for (std::uint64_t row : c.rows) view.addRow(row, 1.0f);
        EXPECT_FLOAT_EQ(view.totalWeight, c.totalWeight);
        EXPECT_FLOAT_EQ(view.mean, c.mean);
        EXPECT_FLOAT_EQ(view.m2, c.m2);
        const koML::tRegressionLeaf<float> leaf = leafOver(view);
        EXPECT_FLOAT_EQ(leaf.predictedValue, c.mean);
        EXPECT_FLOAT_EQ(leaf.confidenceScore, c.confidence);
    }
}

// The double target 0.1 is rounded to float before it enters the statistics. The leaf's double
// prediction is therefore 0.1f widened, not 0.1.
TEST(ValuedDataSet, DoubleTargetsEnterTheStatisticsRoundedToFloat) {
    RegressionProblem<double> problem({0.1});
    koML::ValuedDataSet<double> view = problem.view();
    EXPECT_EQ(view.mean, 0.1f);
    auto partition = koML::makeRegressionPartitionLeaf<double>(std::make_unique<koML::ValuedDataSet<double>>(view));
    EXPECT_EQ(std::get<2>(*koML::toRegressionTree<double>(*partition)).predictedValue, static_cast<double>(0.1f));
}

// The six targets +-1e19: their squared deviations add up to 6e38, beyond the float range, while
// the sample variance 1.2e38 and the leaf's deviation sqrt(1.2e38) are floats. The float mean
// keeps a rounding residue far below the targets' own spacing (2^40).
TEST(ValuedDataSet, SquaredDeviationsBeyondTheFloatRangeLeaveFiniteFigures) {
    RegressionProblem<float> problem({1e19f, 1e19f, 1e19f, -1e19f, -1e19f, -1e19f});
    const koML::ValuedDataSet<float> view = problem.view();
    // Compared as a double: 6e38 exceeds the float maximum of about 3.4e38, so m2 must be held in
    // a type wider than float. 6e38 / (6 − 1) gives the sample variance of 1.2e38.
    EXPECT_NEAR(view.m2, 6e38, 1e32);
    EXPECT_FLOAT_EQ(view.sampleVariance(), 1.2e38f);
    const koML::tRegressionLeaf<float> leaf = leafOver(view);
    // sqrt(1.2e38) ≈ 1.0954451e19.
    EXPECT_FLOAT_EQ(leaf.confidenceScore, 1.0954451e19f);
    EXPECT_LT(std::fabs(leaf.predictedValue), 1.1e12f);
}

// A zero-weight first row must not divide by zero. Once row 1 is added with weight 1, the mean is
// exactly its target 5 and m2 is 0.
TEST(ValuedDataSet, RowsOfWeightZeroFirstLeaveNoNaN) {
    RegressionProblem<float> problem({3, 5});
    koML::ValuedDataSet<float> view(&problem.io);
    view.addRow(0, 0.0f);
    view.addRow(1, 1.0f);
    EXPECT_FLOAT_EQ(view.mean, 5.0f);
    EXPECT_FLOAT_EQ(view.m2, 0.0f);
    // takeRows hands back both rows, including the zero-weight one, and leaves the view with total
    // weight 0 and no rows.
    EXPECT_EQ(view.takeRows().size(), 2u);
    EXPECT_EQ(view.totalWeight, 0.0f);
    EXPECT_TRUE(view.rows.empty());
}

// Builds a split by hand on feature 4 with value set {false, true} and weight 0.75. The first leaf
// holds rows 0 and 1 (targets 1 and 3); the second holds row 2 (target 10). The partition's first
// child becomes the tree's left and its second becomes the right.
TEST(RegressionTree, ConversionCopiesValueSetsAndOutlivesThePartitionTree) {
    RegressionProblem<float> problem({1, 3, 10});
    auto first = std::make_unique<koML::ValuedDataSet<float>>(&problem.io);
    first->addRow(0, 1.0f);
    first->addRow(1, 1.0f);
    auto second = std::make_unique<koML::ValuedDataSet<float>>(&problem.io);
    second->addRow(2, 1.0f);
    auto partition = std::make_unique<koML::tRegressionPartitionNode<float>>(
        std::in_place_index<1>,
        std::make_unique<koML::tRegressionPartitionSplit<float>>(
            4, koML::makeValueSetCondition({false, true}), 0.75f,
            koML::makeRegressionPartitionLeaf<float>(std::move(first)),
            koML::makeRegressionPartitionLeaf<float>(std::move(second))));
    // Captures the partition's set pointer before the partition is freed, so the test can prove
    // the tree holds a separate vector with the same entries.
    const std::vector<bool>* partitionSet = std::get<1>(std::get<1>(*partition)->condition).get();

    auto tree = koML::toRegressionTree<float>(*partition);
    partition.reset();

    const koML::tRegressionSplit<float>& split = *std::get<1>(*tree);
    EXPECT_EQ(split.featureIndex, 4u);
    EXPECT_FLOAT_EQ(split.weight, 0.75f);
    const auto& set = std::get<1>(split.condition);
    EXPECT_NE(set.get(), partitionSet);
    EXPECT_EQ(*set, (std::vector<bool>{false, true}));
    // The left leaf has mean (1 + 3) / 2 = 2 and confidence sqrt(2 / (2 − 1)) = sqrt 2.
    EXPECT_FLOAT_EQ(std::get<2>(*split.left).predictedValue, 2.0f);
    EXPECT_FLOAT_EQ(std::get<2>(*split.left).confidenceScore, std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(std::get<2>(*split.right).predictedValue, 10.0f);
}

// Builds a chain of 300000 splits. Converting, copying, looking up and freeing it must all finish,
// which they could not do if each walked the chain by recursion.
TEST(RegressionTree, ConvertingCopyingAndFreeingAVeryDeepTreeNeedsNoDeepStack) {
    RegressionProblem<float> problem({1});
    constexpr int depth = 300000;
    // A chain of splits, each with a leaf as first child.
    auto root = koML::makeRegressionPartitionLeaf<float>(std::make_unique<koML::ValuedDataSet<float>>(problem.view()));
    // tip always points at the last second child. That child holds a leaf over the whole view
    // until the next round overwrites it with a split.
    koML::tRegressionPartitionNode<float>* tip = root.get();
    for (int i = 0; i < depth; ++i) {
        auto split = std::make_unique<koML::tRegressionPartitionSplit<float>>(
            0, koML::makeThresholdCondition(koML::DataValue(0.5f)), 0.0f,
            koML::makeRegressionPartitionLeaf<float>(std::make_unique<koML::ValuedDataSet<float>>(&problem.io)),
            koML::makeRegressionPartitionLeaf<float>(std::make_unique<koML::ValuedDataSet<float>>(problem.view())));
        // Taken before the move, because split no longer owns its children once it has been moved
        // into the node.
        koML::tRegressionPartitionNode<float>* next = split->second.get();
        *tip = std::move(split);
        tip = next;
    }
    auto tree = koML::toRegressionTree<float>(*root);
    root.reset();
    auto copy = koML::copyRegressionTree<float>(*tree);
    tree.reset();
    // The instance value 1.0 lies above every 0.5 threshold. Every first child is an empty leaf,
    // so the expected prediction of 1.0 only comes from following second children all the way to
    // the final leaf over the view.
    const std::vector<koML::DataValue> instance{koML::DataValue(1.0f)};
    // A one-entry attribute array, indexed by featureIndex 0, that holds the output attribute.
    const koML::IAttribute* attribute = problem.io.output->attribute;
    EXPECT_FLOAT_EQ(koML::findRegressionLeaf<float>(*copy, &attribute, instance).predictedValue, 1.0f);
    copy.reset();
}

} // namespace
