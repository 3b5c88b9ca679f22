#include "support/MixedColumns.h"

#include "regression/Regressor.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>

namespace {

using namespace koML;
using tovanTest::tMixedData;

template <class R>
using tBits = std::conditional_t<sizeof(R) == 8, std::uint64_t, std::uint32_t>;

// A random regression tree whose leaves take values and scores from a pool with zeros of both
// signs, fractions, a value beyond the float range for double and NaN.
template <class R>
std::unique_ptr<tRegressionNode<R>> randomRegressionTree(const tMixedData& data, int depth, std::mt19937_64& draw) {
    static const std::vector<double> pool{0.0, -0.0, 0.1, -2.5, 1234567.1234567, 1e-7,
                                          std::is_same_v<R, double> ? 1e300 : 3e38,
                                          std::numeric_limits<double>::quiet_NaN()};
    auto makeLeaf = [](std::mt19937_64& d) {
        const R value = static_cast<R>(pool[d() % pool.size()] * static_cast<double>(1 + d() % 7));
        const float score = static_cast<float>(pool[d() % (pool.size() - 2)]) * static_cast<float>(d() % 5);
        return std::make_unique<tRegressionNode<R>>(std::in_place_index<2>, tRegressionLeaf<R>{value, score});
    };
    auto makeSplit = [](std::size_t feature, SplitCondition condition, std::unique_ptr<tRegressionNode<R>> first,
                        std::unique_ptr<tRegressionNode<R>> second) {
        return std::make_unique<tRegressionNode<R>>(
            std::in_place_index<1>,
            std::make_unique<tRegressionSplit<R>>(feature, std::move(condition), 0.0f, std::move(first), std::move(second)));
    };
    return tovanTest::randomTree<tRegressionNode<R>>(data, depth, draw, makeLeaf, makeSplit);
}

template <class R>
class CompiledRegressionForest : public ::testing::Test {};
using tTargetTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(CompiledRegressionForest, tTargetTypes);

// The compiled walks (blocks of rows in parallel, and one row of values) give the pointer forest's
// means bit for bit: values summed in R and scores in float, in tree order.
TYPED_TEST(CompiledRegressionForest, GivesThePointerForestsMeansBitForBitOnRandomForestsOfEveryFeatureType) {
    using R = TypeParam;
    std::mt19937_64 draw(2031);
    for (int round = 0; round < 10; ++round) {
        tMixedData data(draw);
        std::vector<tWeightedRegressionTree<R>> trees(1 + draw() % 20);
        for (auto& tree : trees) {
            tree.root = randomRegressionTree<R>(data, 1 + static_cast<int>(draw() % 9), draw);
            tree.weight = static_cast<float>(draw() % 100) / 7.0f; // takes no part
        }
        const ForestRegressor<R> forest(data.table(), std::move(trees));
        const tCompiledRegressionForest<R>* compiled = forest.compiledForest();
        ASSERT_NE(compiled, nullptr);
        const std::vector<const Feature*> columns = data.columns();
        const auto bound = compiled->bindColumns(columns);
        ASSERT_TRUE(bound.has_value());

        const std::vector<std::uint64_t> rows = tovanTest::mixedRowList(draw);
        const std::vector<tValueAndScore<R>> predictions = compiled->walkInParallel(*bound, rows);
        ASSERT_EQ(predictions.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::vector<DataValue> instance = readInstance(columns, rows[i]);
            const auto [value, score] = forest.predict(instance);
            const tValueAndScore<R> one = compiled->walkValues(instance);
            for (const tValueAndScore<R>& got : {predictions[i], one}) {
                ASSERT_EQ(std::bit_cast<tBits<R>>(got.value), std::bit_cast<tBits<R>>(value))
                    << "round " << round << ", row " << rows[i];
                ASSERT_EQ(std::bit_cast<std::uint32_t>(got.score), std::bit_cast<std::uint32_t>(score))
                    << "round " << round << ", row " << rows[i];
            }
        }
    }
}

// A tree the compiled form does not take leaves the forest to the pointer form, which still predicts.
TYPED_TEST(CompiledRegressionForest, LeavesToThePointerFormATreeItDoesNotTake) {
    using R = TypeParam;
    std::mt19937_64 draw(5);
    tMixedData data(draw);
    auto leaf = [](R value) {
        return std::make_unique<tRegressionNode<R>>(std::in_place_index<2>, tRegressionLeaf<R>{value, 1.0f});
    };
    std::vector<tWeightedRegressionTree<R>> trees(1);
    // A double threshold on the float feature 0.
    trees[0].root = std::make_unique<tRegressionNode<R>>(
        std::in_place_index<1>, std::make_unique<tRegressionSplit<R>>(0, makeThresholdCondition(DataValue(1.0)), 0.0f,
                                                                     leaf(R(1)), leaf(R(2))));
    trees[0].weight = 1.0f;
    const ForestRegressor<R> forest(data.table(), std::move(trees));
    EXPECT_EQ(forest.compiledForest(), nullptr);
    EXPECT_EQ(ForestRegressor<R>(data.table(), {}).compiledForest(), nullptr);
}

} // namespace
