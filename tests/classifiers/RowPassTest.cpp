#include "classifiers/ClassifierTestSupport.h"
#include "classifiers/RowPass.h"

#include <gtest/gtest.h>

namespace {

using namespace tovanTest;

template <class T>
class RowPass : public ::testing::Test {};
TYPED_TEST_SUITE(RowPass, LabelTypes);

// Rows at x = 1, 1, 7, 7, 7 labelled 0, 1, 0, 1, 1, weighted 1, 2.5, 4, 0, 3.
template <class T>
tLabelledData<T> fiveRows() {
    return tLabelledData<T>({1, 1, 7, 7, 7}, {0, 1, 0, 1, 1}, std::is_same_v<T, bool> ? 2 : 3);
}
const std::vector<float> fiveWeights{1.0f, 2.5f, 4.0f, 0.0f, 3.0f};

// `values` followed by zeros up to the class count of the label type's fixtures (2 or 3).
template <class T>
std::vector<float> padded(std::vector<float> values) {
    values.resize(std::is_same_v<T, bool> ? 2 : 3, 0.0f);
    return values;
}

// Weighted trees with the feature table of the fixture's inputs, lent to the row pass.
struct tTrees {
    std::unique_ptr<koML::tFeatureTable> features;
    std::vector<koML::tWeightedClassificationTree> trees;
    koML::tLentTrees lent() const { return {*features, trees}; }
};

template <class T>
tTrees forestOf(const tLabelledData<T>& data, std::vector<std::unique_ptr<koML::tClassificationNode>> roots,
                std::vector<float> treeWeights) {
    tTrees forest{data.inputs.table(), {}};
    for (std::size_t i = 0; i < roots.size(); ++i) forest.trees.push_back({std::move(roots[i]), treeWeights[i]});
    return forest;
}

template <class T, unsigned N>
std::vector<float> pass(const tTrees& forest, const koML::LabeledDataSet<T>& view) {
    return koML::misclassifiedWeights<T, N>(forest.lent(), view);
}

TYPED_TEST(RowPass, RightRowsGiveZeroAndWrongRowsTheirWeight) {
    using T = TypeParam;
    const auto data = fiveRows<T>();
    const auto view = data.view(fiveWeights);
    // One tree: below 5 a tie between classes 0 and 1 (the lower wins), above an empty leaf (class 0).
    std::vector<std::unique_ptr<koML::tClassificationNode>> one;
    one.push_back(split(0, 5.0f, leaf(padded<T>({2, 2})), leaf(padded<T>({}))));
    const auto tie = forestOf(data, std::move(one), {1.0f});
    // Two trees summed with their weights: (1, 0) * 1 + (0, 1) * 2 makes class 1 win everywhere.
    std::vector<std::unique_ptr<koML::tClassificationNode>> two;
    two.push_back(leaf(padded<T>({1, 0})));
    two.push_back(leaf(padded<T>({0, 1})));
    const auto summed = forestOf(data, std::move(two), {1.0f, 2.0f});
    // A wrong row of weight 0 gives 0, as a right one does.
    const std::vector<float> tieValues{0.0f, 2.5f, 0.0f, 0.0f, 3.0f};
    const std::vector<float> summedValues{1.0f, 0.0f, 4.0f, 0.0f, 0.0f};
    EXPECT_EQ((pass<T, 1u>(tie, *view)), tieValues);
    EXPECT_EQ((pass<T, 16u>(tie, *view)), tieValues);
    EXPECT_EQ((pass<T, 1u>(summed, *view)), summedValues);
    EXPECT_EQ((pass<T, 16u>(summed, *view)), summedValues);
    EXPECT_EQ(koML::forestLabel<T>(summed.lent(), data.problem, 0), koML::labelOfClass<T>(1));
    // No tree votes for no class, whatever the thread's last row summed.
    const tTrees none{data.inputs.table(), {}};
    EXPECT_EQ(koML::forestLabel<T>(none.lent(), data.problem, 0), koML::labelOfClass<T>(0));
}

TEST(RowPassRuns, AnEmptyViewGivesNoValuesAndManyRowsKeepTheirPlaces) {
    const auto data = fiveRows<unsigned int>();
    std::vector<std::unique_ptr<koML::tClassificationNode>> roots;
    roots.push_back(split(0, 5.0f, leaf({0, 1, 0}), leaf({1, 0, 0})));
    const auto forest = forestOf(data, std::move(roots), {1.0f});
    const koML::LabeledDataSet<unsigned int> empty(&data.problem);
    EXPECT_TRUE((pass<unsigned int, 16u>(forest, empty)).empty());
    // 5000 rows in the five rows' pattern, weight = position: entry i belongs to row i.
    auto many = std::make_unique<koML::LabeledDataSet<unsigned int>>(&data.problem);
    std::vector<float> expected;
    for (std::uint64_t i = 0; i < 5000; ++i) {
        many->addRow(i % 5, static_cast<float>(i));
        const bool right = (i % 5 == 1) || (i % 5 == 2);
        expected.push_back(right ? 0.0f : static_cast<float>(i));
    }
    EXPECT_EQ((pass<unsigned int, 16u>(forest, *many)), expected);
    EXPECT_EQ((pass<unsigned int, 1u>(forest, *many)), expected);
}

} // namespace
