#include "classifiers/ClassifierTestSupport.h"
#include "forests/swarm/BoxTree.h"
#include "forests/swarm/HighForestClassifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace {

using koML::DataValue;
using koML::tBoxCondition;
using koML::tBoxNode;
using tovanTest::toVector;

// Two inputs: "x" f32 in [0, 10] and "c" nominal with three values (u8 codes).
struct tTwoFeatures {
    std::unique_ptr<koML::IAttribute> x =
        koML::makeNumericalAttribute[koML::dataTypeF32]("x", koML::tBounds{DataValue(0.0f), DataValue(10.0f)});
    std::unique_ptr<koML::IAttribute> c = koML::makeNominalAttribute[koML::dataTypeU8]("c", {"a", "b", "d"}, false);

    std::unique_ptr<koML::tFeatureTable> table() const {
        auto table = std::make_unique<koML::tFeatureTable>();
        table->names = {"x", "c"};
        table->attributes = {x.get(), c.get()};
        return table;
    }
};

// A split node of a box tree taking the conditions and both children over.
std::unique_ptr<tBoxNode> boxSplitNode(std::vector<tBoxCondition> conditions, std::unique_ptr<tBoxNode> outside,
                                       std::unique_ptr<tBoxNode> inside) {
    auto split = std::make_unique<koML::tBoxSplit>(std::move(conditions), std::move(outside), std::move(inside));
    return std::make_unique<tBoxNode>(std::in_place_index<1>, std::move(split));
}

koML::tInstance instance(float x, unsigned char c) {
    return {DataValue(std::in_place_index<10>, x), DataValue(std::in_place_index<2>, c)};
}

tBoxCondition xAtLeast(float threshold) { return {0, koML::makeThresholdCondition(DataValue(threshold))}; }
tBoxCondition cIn(std::vector<bool> set) { return {1, koML::makeValueSetCondition(std::move(set))}; }

std::unique_ptr<tBoxNode> leaf(std::vector<float> weights) { return koML::makeBoxLeaf(weights.size(), weights.data()); }

TEST(BoxTree, ABoxHoldsWhenEveryConditionHolds) {
    const tTwoFeatures features;
    const auto table = features.table();
    const std::vector<tBoxCondition> box{xAtLeast(2.5f), cIn({false, true, true})};
    struct tCase {
        float x;
        unsigned char c;
        bool inside;
    };
    for (const tCase& c : {tCase{2.5f, 1, true}, tCase{9.0f, 2, true}, tCase{2.4f, 1, false}, tCase{3.0f, 0, false}})
        EXPECT_EQ(koML::boxHolds(*table, box, instance(c.x, c.c)), c.inside) << c.x << " " << int(c.c);
    EXPECT_TRUE(koML::boxHolds(*table, {}, instance(0.0f, 0))); // an empty box holds everything

    // The first failing condition decides: the later one, of the wrong kind for its attribute,
    // would raise std::bad_variant_access if it were tested.
    const std::vector<tBoxCondition> broken{xAtLeast(5.0f), {1, koML::makeThresholdCondition(DataValue(1.0f))}};
    EXPECT_FALSE(koML::boxHolds(*table, broken, instance(1.0f, 0)));
    EXPECT_THROW(koML::boxHolds(*table, broken, instance(6.0f, 0)), std::bad_variant_access);

    // A tree: empty box at the root sends everything inside, to a split on x.
    auto inner = boxSplitNode({xAtLeast(5.0f)}, leaf({1, 0}), leaf({0, 1}));
    const auto root = boxSplitNode({}, leaf({7, 7}), std::move(inner));
    EXPECT_EQ(toVector(koML::getBoxLeafAggregate(*table, instance(4.0f, 0), *root)), (std::vector<float>{1, 0}));
    EXPECT_EQ(toVector(koML::getBoxLeafAggregate(*table, instance(5.0f, 0), *root)), (std::vector<float>{0, 1}));
    const tBoxNode empty;
    EXPECT_THROW(koML::getBoxLeafAggregate(*table, instance(5.0f, 0), empty), std::bad_variant_access);
}

TEST(BoxTree, DeepTreesAreWalkedAndFreedWithoutRecursion) {
    const tTwoFeatures features;
    const auto table = features.table();
    // A chain of 200,000 splits, each sending x >= 1 on to the next one.
    std::unique_ptr<tBoxNode> root = leaf({0, 1});
    for (int i = 0; i < 200000; ++i) root = boxSplitNode({xAtLeast(1.0f)}, leaf({1, 0}), std::move(root));
    EXPECT_EQ(toVector(koML::getBoxLeafAggregate(*table, instance(3.0f, 0), *root)), (std::vector<float>{0, 1}));
    root.reset();
}

template <class T>
class HighForestClassifierTest : public ::testing::Test {};
TYPED_TEST_SUITE(HighForestClassifierTest, tovanTest::LabelTypes);

TYPED_TEST(HighForestClassifierTest, WeightedSumsOfTheReachedLeaves) {
    using T = TypeParam;
    const tTwoFeatures features;
    auto forest = [&](std::vector<std::pair<std::vector<float>, float>> leaves) {
        std::vector<koML::tWeightedBoxTree> trees;
        for (auto& [weights, weight] : leaves) trees.push_back({leaf(weights), weight});
        return koML::HighForestClassifier<T>(features.table(), std::move(trees));
    };
    const koML::tInstance any = instance(1.0f, 0);

    // Weights 1 and 2, leaves (3, 1) and (0, 2): (3, 5), label 1, confidence 5/8.
    const auto weighted = forest({{{3, 1}, 1.0f}, {{0, 2}, 2.0f}});
    EXPECT_EQ(toVector(weighted.getDistribution(any)), (std::vector<float>{3, 5}));
    EXPECT_EQ(weighted.predict(any), (std::pair<T, float>{koML::labelOfClass<T>(1), 5.0f / 8.0f}));
    // One tree of weight 1 gives its leaf unchanged.
    EXPECT_EQ(toVector(forest({{{3, 1}, 1.0f}}).getDistribution(any)), (std::vector<float>{3, 1}));
    // Equal sums: the first class wins, with half the weight.
    EXPECT_EQ(forest({{{2, 2}, 1.0f}}).predict(any), (std::pair<T, float>{koML::labelOfClass<T>(0), 0.5f}));
    // All zero: label 0 and a NaN confidence.
    const auto zero = forest({{{0, 0}, 1.0f}}).predict(any);
    EXPECT_EQ(zero.first, koML::labelOfClass<T>(0));
    EXPECT_TRUE(std::isnan(zero.second));
    // Without trees: an empty distribution, label 0, NaN confidence.
    const auto none = forest({});
    EXPECT_EQ(none.getDistribution(any).size(), 0u);
    EXPECT_EQ(none.predict(any).first, koML::labelOfClass<T>(0));
    EXPECT_TRUE(std::isnan(none.predict(any).second));
}

} // namespace
