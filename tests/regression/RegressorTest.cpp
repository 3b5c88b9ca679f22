/*
 * Builds small forests by hand from leaves and from threshold or value-set stumps, then checks
 * what ForestRegressor and TreeRegressor predict. The fixture's problem has a float column x and a
 * nominal column c with three codes, so every instance is {x, c}. forest turns (root, weight)
 * pairs into a ForestRegressor over that feature table. The tests show that a forest averages the
 * values and confidences of the leaves it reaches without using the weights. They also check which
 * side of a split equal values and set codes reach, and that results from a parallel batch match
 * single predictions.
 */
#include "support/RegressionFixture.h"

#include "core/FeatureTable.h"
#include "core/Parallel.h"
#include "regression/Regressor.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

using tovanTest::RegressionProblem;

template <class R>
std::unique_ptr<koML::tRegressionNode<R>> leaf(R value, float confidence) {
    // Alternative 2 of tRegressionNode holds a leaf.
    return std::make_unique<koML::tRegressionNode<R>>(std::in_place_index<2>, koML::tRegressionLeaf<R>{value, confidence});
}

// A stump on feature `index`: values below `threshold` (or codes outside `set`) reach the left leaf.
template <class R>
std::unique_ptr<koML::tRegressionNode<R>> stump(std::size_t index, koML::SplitCondition condition,
                                                std::pair<R, float> left, std::pair<R, float> right) {
    // Alternative 1 holds a split, built from the feature index, the condition and the two leaves.
    return std::make_unique<koML::tRegressionNode<R>>(
        std::in_place_index<1>,
        std::make_unique<koML::tRegressionSplit<R>>(index, std::move(condition), 0.0f, leaf<R>(left.first, left.second),
                                                    leaf<R>(right.first, right.second)));
}

struct RegressorTest : ::testing::Test {
    // The rows (x = 0, 10; c = 0, 2) only shape the feature table; the tests predict on instances
    // they build themselves.
    RegressorTest() { problem.numerical<float>("x", {0, 10}).nominal<unsigned char>("c", 3, {0, 2}); }
    RegressionProblem<double> problem{std::vector<double>{0, 1}};

    // Moves each root into a weighted tree. Every forest shares the fixture's feature table, with
    // names x and c.
    template <class R>
    koML::ForestRegressor<R> forest(std::vector<std::pair<std::unique_ptr<koML::tRegressionNode<R>>, float>> trees) {
        std::vector<koML::tWeightedRegressionTree<R>> weighted;
        for (auto& [root, weight] : trees) weighted.push_back({std::move(root), weight});
        return koML::ForestRegressor<R>(koML::makeFeatureTable(problem.io), std::move(weighted));
    }
};

TEST_F(RegressorTest, ForestPredictsThePlainMeanOfTheReachedLeaves) {
    const std::vector<koML::DataValue> instance{koML::DataValue(5.0f), koML::DataValue((unsigned char)1)};
    std::vector<std::pair<std::unique_ptr<koML::tRegressionNode<float>>, float>> trees;
    trees.emplace_back(leaf<float>(1.0f, 0.5f), 0.0f);
    // x = 5 is below 9, so the stump reaches its left leaf (3, 1.5). Together with the leaf (1,
    // 0.5), the mean is (2, 1).
    trees.emplace_back(stump<float>(0, koML::makeThresholdCondition(koML::DataValue(9.0f)), {3.0f, 1.5f}, {50, 50}), 0.9f);
    // The weights (0 and 0.9) take no part.
    EXPECT_EQ(forest(std::move(trees)).predict(instance), std::make_pair(2.0f, 1.0f));

    std::vector<std::pair<std::unique_ptr<koML::tRegressionNode<float>>, float>> one;
    one.emplace_back(leaf<float>(7.0f, 0.25f), 1.0f);
    // With one tree, the forest returns that leaf's value and confidence unchanged.
    EXPECT_EQ(forest(std::move(one)).predict(instance), std::make_pair(7.0f, 0.25f));
}

TEST_F(RegressorTest, SplitsSendThresholdValuesAndCodesInTheSetRight) {
    std::vector<std::pair<std::unique_ptr<koML::tRegressionNode<double>>, float>> trees;
    trees.emplace_back(stump<double>(0, koML::makeThresholdCondition(koML::DataValue(5.0f)), {1.0, 0.0f}, {2.0, 0.0f}), 1.0f);
    trees.emplace_back(stump<double>(1, koML::makeValueSetCondition({false, true, false}), {10.0, 0.0f}, {20.0, 0.0f}), 1.0f);
    const koML::ForestRegressor<double> model = forest(std::move(trees));
    const auto at = [&](float x, unsigned char c) {
        return model.predict({koML::DataValue(x), koML::DataValue(c)});
    };
    // A double forest predicts a double value with a float confidence.
    static_assert(std::is_same_v<decltype(at(0, 0)), std::pair<double, float>>);
    // x = 5 equals the threshold and goes right (2), and code 1 is in the set and goes right (20):
    // (2 + 20) / 2 = 11.
    EXPECT_DOUBLE_EQ(at(5.0f, 1).first, (2.0 + 20.0) / 2);
    // 4.9 is below 5 and goes left (1), and codes 0 and 2 are outside the set and go left (10).
    EXPECT_DOUBLE_EQ(at(4.9f, 0).first, (1.0 + 10.0) / 2);
    EXPECT_DOUBLE_EQ(at(4.9f, 2).first, (1.0 + 10.0) / 2);
}

TEST_F(RegressorTest, TreeRegressorPredictsItsLeafAndHandsItsTreeBack) {
    koML::TreeRegressor<float> model(koML::makeFeatureTable(problem.io),
                                     stump<float>(0, koML::makeThresholdCondition(koML::DataValue(5.0f)), {1.0f, 0.5f},
                                                  {2.0f, 0.75f}));
    // x = 7 is not below 5, so the right leaf (2, 0.75) comes back.
    EXPECT_EQ(model.predict({koML::DataValue(7.0f), koML::DataValue((unsigned char)0)}), std::make_pair(2.0f, 0.75f));
    EXPECT_EQ(model.featureTable().names, (std::vector<std::string>{"x", "c"}));
    // takeRoot hands back the tree that the model was built with.
    EXPECT_NE(model.takeRoot(), nullptr);
}

TEST_F(RegressorTest, ConcurrentPredictionsEqualSingleOnes) {
    std::vector<std::pair<std::unique_ptr<koML::tRegressionNode<float>>, float>> trees;
    // Eight stumps with thresholds 0 .. 7 and distinct leaves, so the prediction changes as x
    // crosses each threshold.
    for (int t = 0; t < 8; ++t)
        trees.emplace_back(stump<float>(0, koML::makeThresholdCondition(koML::DataValue(float(t))), {float(t), 0.1f},
                                        {float(10 * t), 0.2f}),
                           1.0f);
    const koML::ForestRegressor<float> model = forest(std::move(trees));
    std::vector<float> xs;
    // x cycles -1.5, -0.5, ..., 8.5, which spans every threshold.
    for (int i = 0; i < 2000; ++i) xs.push_back(static_cast<float>(i % 11) - 1.5f);
    auto lambda = Basics::makeLambda([&](float x) { return model.predict({koML::DataValue(x), koML::DataValue((unsigned char)0)}); });
    // Results are compared by index, so the batch must return them in the order of xs.
    const auto parallel = Basics::Batch<16u, decltype(lambda)&>(lambda).exec(xs);
    for (std::size_t i = 0; i < xs.size(); ++i)
        ASSERT_EQ(parallel[i], model.predict({koML::DataValue(xs[i]), koML::DataValue((unsigned char)0)}));
}

} // namespace
