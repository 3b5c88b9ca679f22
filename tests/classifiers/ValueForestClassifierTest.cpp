// Value trees (reduction, destruction) and the value-forest classifier's vote.

#include "classifiers/ValueForestClassifier.h"

#include "ClassifierTestSupport.h"
#include "core/Attribute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using namespace tovanTest;
using koML::tValueNode;
using koML::tValueSplit;

// Builds a leaf: alternative 2 of the node variant holds the label, which is why the tests read
// leaves with std::get<2>.
template <class T>
std::unique_ptr<tValueNode<T>> label(T value) {
    return std::make_unique<tValueNode<T>>(std::in_place_index<2>, value);
}

// Builds a split node in alternative 1 that owns both children. As the threshold and value-set
// test shows, an instance that meets the criterion goes to the second child.
template <class T>
std::unique_ptr<tValueNode<T>> valueSplit(std::uint64_t feature, koML::SplitCondition criterion,
                                          std::unique_ptr<tValueNode<T>> first, std::unique_ptr<tValueNode<T>> second) {
    auto split = std::make_unique<tValueSplit<T>>();
    split->featureIndex = feature;
    split->criterion = std::move(criterion);
    split->first = std::move(first);
    split->second = std::move(second);
    return std::make_unique<tValueNode<T>>(std::in_place_index<1>, std::move(split));
}

// A partition leaf whose rows carry the given class weights (one row per class).
template <class T>
std::unique_ptr<koML::tPartitionNode<T>> partitionLeaf(const tLabelledData<T>& data, const std::vector<float>& weights) {
    // The view holds a pointer to data.problem, so data must outlive the leaf. Row c is added with
    // weight weights[c].
    auto view = std::make_unique<koML::LabeledDataSet<T>>(&data.problem);
    for (std::size_t c = 0; c < weights.size(); ++c) view->addRow(c, weights[c]);
    return koML::makePartitionLeaf(std::move(view));
}

template <class T>
T reducedLabel(const tLabelledData<T>& data, const std::vector<float>& weights) {
    // The partition leaf is a temporary that lives to the end of this statement, and the label is
    // returned by value.
    return std::get<2>(*koML::reduceToValueTree<T>(*partitionLeaf(data, weights)));
}

TEST(ValueTree, LeavesKeepTheFirstClassOfLargestWeight) {
    // Ties go to the lower class: {2, 5, 5} gives 1 and {5, 5} gives false. All-zero weights give
    // class 0.
    const tLabelledData<unsigned char> three({0, 1, 2}, {0, 1, 2}, 3);
    EXPECT_EQ(reducedLabel(three, {2, 5, 5}), 1);
    EXPECT_EQ(reducedLabel(three, {0, 0, 0}), 0);
    EXPECT_EQ(reducedLabel(three, {0, 0, 3}), 2);
    const tLabelledData<bool> two({0, 1}, {0, 1}, 2);
    EXPECT_TRUE(reducedLabel(two, {3, 7}));
    EXPECT_FALSE(reducedLabel(two, {7, 3}));
    EXPECT_FALSE(reducedLabel(two, {5, 5}));
}

TEST(ValueTree, SplitsKeepTheirFeatureAndAnOwnCopyOfTheCondition) {
    const tLabelledData<unsigned short> data({0, 1, 2}, {0, 1, 2}, 3);
    // The first child's weights {1, 0, 0} reduce to label 0, and the second child's {0, 0, 4}
    // reduce to label 2.
    auto partition = std::make_unique<koML::tPartitionNode<unsigned short>>(std::make_unique<koML::tPartitionSplit<unsigned short>>(
        2, koML::makeValueSetCondition({true, false, true}), 0.75f, partitionLeaf(data, {1, 0, 0}),
        partitionLeaf(data, {0, 0, 4})));
    auto tree = koML::reduceToValueTree<unsigned short>(*partition);
    // Every read below happens after the partition is freed, so it passes only if the value tree
    // holds its own condition.
    partition.reset(); // the value tree owns what it holds
    const tValueSplit<unsigned short>& split = *std::get<1>(*tree);
    EXPECT_EQ(split.featureIndex, 2u);
    // Alternative 1 of the criterion holds a pointer to the value-set vector.
    EXPECT_EQ(*std::get<1>(split.criterion), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(std::get<2>(*split.first), 0);
    EXPECT_EQ(std::get<2>(*split.second), 2);
}

TEST(ValueTree, TreesOfAnyDepthAreFreedAndWalked) {
    const tOneFeature one;
    // A chain far deeper than any call stack would take: x >= i leads down the second side.
    constexpr int depth = 200000;
    auto tree = label<unsigned int>(7);
    // Built from the bottom up: level i has threshold i/200000, a first-child leaf of i % 5, and
    // the chain built so far as its second child.
    for (int i = depth; i > 0; --i)
        tree = valueSplit<unsigned int>(0, koML::makeThresholdCondition(koML::DataValue(static_cast<float>(i) / depth)),
                                        label<unsigned int>(static_cast<unsigned int>(i % 5)), std::move(tree));
    // 2.0 is at least every threshold, the largest being 1.0, so each split sends it to the second
    // side until it reaches the bottom leaf 7.
    EXPECT_EQ(koML::ValueForestClassifier<unsigned int>::leafLabel(*one.table(), instance(2.0f), *tree), 7u);
    koML::deleteValueTreeNode<unsigned int>(std::move(tree));
    // A null tree is accepted and nothing is expected to happen.
    koML::deleteValueTreeNode<unsigned int>(nullptr);
}

// A classifier of dimension `dimension` whose trees are single leaves with these labels and weights.
template <class T>
std::unique_ptr<koML::Classifier<T>> voters(const tOneFeature& one, std::uint64_t dimension,
                                            const std::vector<std::pair<std::uint64_t, float>>& leaves) {
    // Each (class index, weight) pair becomes a one-leaf tree whose label is labelOfClass of the
    // index; dimension is the number of class scores.
    std::vector<koML::tWeightedValueTree<T>> trees;
    for (const auto& [value, weight] : leaves) trees.push_back({label<T>(koML::labelOfClass<T>(value)), weight});
    return std::make_unique<koML::ValueForestClassifier<T>>(one.table(), std::move(trees), dimension);
}

TEST(ValueForestClassifier, TheTreesVoteByWeight) {
    const tOneFeature one;
    const koML::tInstance x = instance(1.0f);
    // Labels 2, 0, 2, 1, 2 each weigh 1, so the scores are {1, 1, 3}. Class 2 wins with 3 of 5,
    // which is 0.6.
    auto five = voters<unsigned char>(one, 3, {{2, 1}, {0, 1}, {2, 1}, {1, 1}, {2, 1}});
    EXPECT_EQ(toVector(five->getDistribution(x)), (std::vector<float>{1, 1, 3}));
    EXPECT_EQ(five->predict(x), std::make_pair(static_cast<unsigned char>(2), 0.6f));
    // A 1 to 1 tie goes to class 0, with confidence 1/2.
    EXPECT_EQ(voters<unsigned char>(one, 2, {{1, 1}, {0, 1}})->predict(x), std::make_pair(static_cast<unsigned char>(0), 0.5f));
    // Stored weights count as they are; ties go to the lowest label.
    auto weighted = voters<unsigned long long>(one, 2, {{0, 0.5f}, {0, 0.5f}, {1, 2.0f}});
    // Class 0 gets 0.5 + 0.5 = 1 and class 1 gets 2. Class 1 wins with 2 of 3.
    EXPECT_EQ(toVector(weighted->getDistribution(x)), (std::vector<float>{1, 2}));
    EXPECT_EQ(weighted->predict(x).first, 1u);
    EXPECT_FLOAT_EQ(weighted->predict(x).second, 2.0f / 3.0f);
    // Classes 0 and 1 tie at 2 of a total of 5, so class 0 wins with 0.4.
    EXPECT_EQ(voters<unsigned short>(one, 3, {{0, 2}, {1, 2}, {2, 1}})->predict(x),
              std::make_pair(static_cast<unsigned short>(0), 0.4f));
    EXPECT_EQ(voters<bool>(one, 2, {{0, 3}, {1, 3}})->predict(x), std::make_pair(false, 0.5f));
    EXPECT_EQ(voters<bool>(one, 2, {{1, 1}})->predict(x), std::make_pair(true, 1.0f));
    EXPECT_EQ(toVector(voters<bool>(one, 2, {{1, 1}})->getDistribution(x)), (std::vector<float>{0, 1}));

    // Without trees every score is 0: label 0 with a NaN confidence.
    auto none = voters<unsigned int>(one, 4, {});
    EXPECT_EQ(toVector(none->getDistribution(x)), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(none->predict(x).first, 0u);
    // The total weight is 0, so the confidence is 0/0, which is NaN.
    EXPECT_TRUE(std::isnan(none->predict(x).second));

    // A label beyond the dimension is never counted outside the scores.
    EXPECT_THROW(voters<unsigned char>(one, 2, {{2, 1}})->getDistribution(x), std::out_of_range);
}

TEST(ValueForestClassifier, VotesOfNoTotalWeightLackTotalWeight) {
    const tOneFeature one;
    const auto fault = [&](const std::vector<std::pair<std::uint64_t, float>>& votes) {
        return voters<unsigned char>(one, 3, votes)->judgeWeightsForPrediction().fault;
    };
    EXPECT_EQ(fault({{0, 0.0f}, {2, 0.0f}}), koML::tWeightFault::noTotalWeight);
    // 1.5 and -1.5 cancel, so the sum of the weights is what is judged, not each weight alone.
    EXPECT_EQ(fault({{0, 1.5f}, {1, -1.5f}}), koML::tWeightFault::noTotalWeight);
    EXPECT_EQ(fault({{0, 1.5f}, {1, 0.0f}}), koML::tWeightFault::none);
    // A NaN weight gives notFinite even though the other weight is zero.
    EXPECT_EQ(fault({{0, 0.0f}, {1, std::numeric_limits<float>::quiet_NaN()}}), koML::tWeightFault::notFinite);
}

TEST(ValueForestClassifier, ThresholdsAndValueSetsSendTheirMembersToTheSecondChild) {
    const tOneFeature one;
    // A nominal attribute with three values, coded 0 to 2.
    auto colour = koML::makeNominalAttribute[koML::dataTypeU8]("colour", {"red", "green", "blue"}, false);
    // The table only points at the attributes, which one and colour own and which outlive it here.
    koML::tFeatureTable table;
    table.names = {"x", "colour"};
    table.attributes = {one.attribute.get(), colour.get()};
    // x below 2.5 gives 0. Otherwise colour code 1, the only member of the set, gives 2, and any
    // other code gives 1.
    auto tree = valueSplit<unsigned char>(0, koML::makeThresholdCondition(koML::DataValue(2.5f)), label<unsigned char>(0),
                                          valueSplit<unsigned char>(1, koML::makeValueSetCondition({false, true, false}),
                                                                    label<unsigned char>(1), label<unsigned char>(2)));
    auto at = [&](float x, unsigned char code) {
        return koML::ValueForestClassifier<unsigned char>::leafLabel(
            table, {koML::DataValue(x), koML::DataValue(std::in_place_type<unsigned char>, code)}, *tree);
    };
    // 2.4 is below 2.5, so the colour is never looked at.
    EXPECT_EQ(at(2.4f, 1), 0);
    EXPECT_EQ(at(2.5f, 0), 1); // the threshold itself goes right
    EXPECT_EQ(at(2.5f, 1), 2); // a code in the set goes right
    // 9.0 passes the threshold and code 2 is not in the set, so the result is 1.
    EXPECT_EQ(at(9.0f, 2), 1);
    // A feature index beyond the table or the instance is never read.
    auto beyond = valueSplit<unsigned char>(5, koML::makeThresholdCondition(koML::DataValue(2.5f)),
                                            label<unsigned char>(0), label<unsigned char>(1));
    // Feature 5 lies beyond both the two-entry table and the one-value instance.
    EXPECT_THROW(koML::ValueForestClassifier<unsigned char>::leafLabel(table, instance(1.0f), *beyond),
                 std::out_of_range);
}

// The compiled form votes as the trees do, row by row, and is not made of trees it cannot take.
TEST(ValueForestClassifier, TheCompiledFormGivesTheSameScores) {
    const tOneFeature one;
    auto colour = koML::makeNominalAttribute[koML::dataTypeU8]("colour", {"red", "green", "blue"}, false);
    auto table = std::make_unique<koML::tFeatureTable>();
    table->names = {"x", "colour"};
    table->attributes = {one.attribute.get(), colour.get()};
    // x below the threshold gives a. Otherwise codes 0 and 2, which are in the set, give c, and
    // code 1 gives b.
    auto tree = [](float threshold, unsigned char a, unsigned char b, unsigned char c) {
        return valueSplit<unsigned char>(0, koML::makeThresholdCondition(koML::DataValue(threshold)), label(a),
                                         valueSplit<unsigned char>(1, koML::makeValueSetCondition({true, false, true}),
                                                                   label(b), label(c)));
    };
    std::vector<koML::tWeightedValueTree<unsigned char>> trees;
    trees.push_back({tree(2.5f, 0, 1, 2), 0.3f});
    trees.push_back({tree(1.0f, 2, 2, 0), 1.7f});
    trees.push_back({tree(2.5f, 1, 0, 3), 0.1f});
    trees.push_back({label<unsigned char>(3), 2.0f});
    // Dimension 4 covers labels 0 to 3, and the forest takes ownership of the table.
    const koML::ValueForestClassifier<unsigned char> forest(std::move(table), std::move(trees), 4);
    const koML::tCompiledForest* compiled = forest.compiledForest();
    ASSERT_NE(compiled, nullptr);
    // The values include both thresholds exactly and a NaN. The comparison is exact float
    // equality, so the compiled form must give the very same sums.
    for (const float x : {0.5f, 1.0f, 2.4f, 2.5f, 9.0f, std::nanf("")})
        for (unsigned char code = 0; code < 3; ++code) {
            const koML::tInstance row{koML::DataValue(x), koML::DataValue(std::in_place_type<unsigned char>, code)};
            // The buffer is zeroed to the compiled width before the walk.
            std::vector<float> walked(compiled->width(), 0.0f);
            compiled->walkValues(row, walked.data());
            EXPECT_EQ(walked, toVector(forest.getDistribution(row))) << x << " " << int(code);
        }

    // What the compiled form cannot take leaves the pointer walk, and its errors, alone.
    const auto compiledOf = [&one](std::uint64_t labelCode, float weight, std::uint64_t dimension) {
        return voters<unsigned char>(one, dimension, {{labelCode, weight}})->compiledForest() != nullptr;
    };
    EXPECT_TRUE(compiledOf(1, 1.0f, 2));
    EXPECT_FALSE(compiledOf(2, 1.0f, 2));                                       // a label beyond the dimension
    EXPECT_FALSE(compiledOf(0, std::numeric_limits<float>::infinity(), 2));     // 0 times it is not 0
    EXPECT_FALSE(compiledOf(0, std::nanf(""), 2));
    // A forest with no trees has no compiled form either.
    EXPECT_EQ(voters<unsigned int>(one, 4, {})->compiledForest(), nullptr);
}

} // namespace
