#include "ForestTestSupport.h"
#include "core/Random.h"
#include "forests/calibrated_cascade/CalibratedFG.h"
#include "forests/calibrated_cascade/CascadeForest.h"
#include "forests/calibrated_cascade/LeafCalibration.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace tovanTest;

template <class T, unsigned N, bool V = false>
std::unique_ptr<koML::Classifier<T>> growCalibrated(std::uint64_t trees, float oob, const koML::LabeledDataSet<T>& view,
                                                    std::unique_ptr<koML::PartitionTreeGrower<T>> grower,
                                                    float sampling = 1.0f) {
    koML::CalibratedFG<T, N, V> forest(koML::tForestSettings{trees, sampling, oob}, std::move(grower));
    return forest.getClassifier(view);
}

const koML::tClassificationSplit& rootSplit(const koML::tWeightedClassificationTree& tree) {
    return *std::get<1>(*tree.root);
}
std::vector<float> leafOf(const std::unique_ptr<koML::tClassificationNode>& node) {
    const auto& leaf = std::get<2>(*node);
    return std::vector<float>(leaf.classWeights.get(), leaf.classWeights.get() + leaf.classCount);
}

TEST(LeafCalibration, ClearingEmptiesEveryLeafAndRowsAddTheirWeightWhereTheyLand) {
    const tOneFeature feature;
    const auto table = feature.table();
    // Below 5 a split at 2; at 5 and above one leaf.
    auto root = split(0, 5.0f, split(0, 2.0f, leaf({9, 9, 9}), leaf({9, 9, 9})), leaf({9, 9, 9}));
    koML::clearLeafAggregates(*root);
    const struct {
        float x;
        std::size_t label;
        float weight;
    } rows[] = {{1, 0, 1.0f}, {1, 2, 2.5f}, {3, 1, 1.0f}, {7, 1, 1.0f}, {5, 1, 0.0f}, {9, 0, 2.0f}, {1, 0, 1.0f}};
    for (const auto& row : rows) koML::addToLeafAggregate(*table, *root, instance(row.x), row.label, row.weight);
    const auto& top = *std::get<1>(*root);
    const auto& low = *std::get<1>(*top.first);
    EXPECT_EQ(leafOf(low.first), (std::vector<float>{2, 0, 2.5f}));
    EXPECT_EQ(leafOf(low.second), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(leafOf(top.second), (std::vector<float>{2, 1, 0}));
    EXPECT_THROW(koML::addToLeafAggregate(*table, *root, instance(7), 3, 1.0f), std::out_of_range);
    EXPECT_EQ(leafOf(top.second), (std::vector<float>{2, 1, 0}));
}

TEST(LeafCalibration, DeepTreesAreWalkedWithoutRecursion) {
    const tOneFeature feature;
    const auto table = feature.table();
    // 200000 splits in a chain: every first child is the next split.
    auto root = leaf({5, 5});
    for (int depth = 0; depth < 200000; ++depth) root = split(0, 1.0f, std::move(root), leaf({5, 5}));
    koML::clearLeafAggregates(*root);
    koML::addToLeafAggregate(*table, *root, instance(0.0f), 1, 2.0f);
    const koML::tClassificationNode* node = root.get();
    while (node->index() == 1) node = std::get<1>(*node)->first.get();
    const auto& bottom = std::get<2>(*node);
    EXPECT_EQ(bottom.classWeights[0], 0.0f);
    EXPECT_EQ(bottom.classWeights[1], 2.0f);
    EXPECT_EQ(leafOf(std::get<1>(*root)->second), (std::vector<float>{0, 0}));
}

template <class T>
class CalibratedFG : public ::testing::Test {};
TYPED_TEST_SUITE(CalibratedFG, LabelTypes);

// Rows at x = 1, 2, 3, 6, 7 labelled 0, 1, 1, 0, 1 with weights 1, 2.5, 0, 1, 1.
template <class T>
tLabelledData<T> fiveRows() {
    return tLabelledData<T>({1, 2, 3, 6, 7}, {0, 1, 1, 0, 1}, std::is_same_v<T, bool> ? 2 : 3);
}
const std::vector<float> fiveWeights{1.0f, 2.5f, 0.0f, 1.0f, 1.0f};

TYPED_TEST(CalibratedFG, AllRowsCalibrateFromAnOutOfBagProportionOfOne) {
    using T = TypeParam;
    const auto data = fiveRows<T>();
    const auto view = data.view(fiveWeights);
    const tViewSnapshot<T> before(*view);
    // No draw reaches 1: every row calibrates, each adding its weight at its class in its leaf; the
    // grown split (condition, score) stays.
    using Grower = SplitAtFiveGrower<T>;
    for (const auto& classifier : {growCalibrated<T, 1u>(3, 1.0f, *view, std::make_unique<Grower>()),
                                   growCalibrated<T, 16u>(20, 1.5f, *view, std::make_unique<Grower>()),
                                   growCalibrated<T, 16u, true>(20, 1.0f, *view, std::make_unique<Grower>())}) {
        const auto& forest = dynamic_cast<const koML::ForestClassifier<T>&>(*classifier);
        for (const auto& tree : forest.trees) {
            EXPECT_EQ(tree.weight, 1.0f);
            const auto& split = rootSplit(tree);
            EXPECT_EQ(split.weight, 0.75f);
            EXPECT_EQ(std::get<float>(std::get<0>(split.condition)), 5.0f);
            EXPECT_EQ(leafOf(split.first), padded<T>({1, 2.5f}));
            EXPECT_EQ(leafOf(split.second), padded<T>({1, 1}));
        }
    }
    EXPECT_EQ(tViewSnapshot<T>(*view), before);
}

TYPED_TEST(CalibratedFG, EachTreeIsCalibratedByItsOwnDrawOfRows) {
    using T = TypeParam;
    const auto data = fiveRows<T>();
    const auto view = data.view(fiveWeights);
    // Single-leaf trees: the leaf holds the calibration part's class weights, a part of the rows.
    koML::testing::seedThreadRandom(3);
    std::size_t partial = 0;
    const auto leaves = leafWeights(*growCalibrated<T, 1u>(40, 0.5f, *view, std::make_unique<SampleLeafGrower<T>>()));
    ASSERT_EQ(leaves.size(), 40u);
    for (const auto& leaf : leaves) {
        EXPECT_TRUE(leaf[0] == 0.0f || leaf[0] == 1.0f || leaf[0] == 2.0f);
        EXPECT_TRUE(leaf[1] == 0.0f || leaf[1] == 1.0f || leaf[1] == 2.5f || leaf[1] == 3.5f);
        if (leaf[0] + leaf[1] < 5.5f) ++partial;
    }
    EXPECT_GT(partial, 0u);
}

TEST(CalibratedFGRuns, AnOutOfBagProportionOfZeroOrLessIsRefusedBeforeGrowing) {
    const auto data = fiveRows<unsigned char>();
    const auto view = data.view();
    auto message = [](const std::string& share) {
        return "learner-settings/grower-settings/forest-settings: member \"oob-proportion\" is " + share +
               ": \"CalibratedFG\" calibrates each tree's leaves on that share of the training rows, so it must be "
               "above 0.";
    };
    const std::pair<float, std::string> shares[] = {
        {0.0f, "0"}, {-0.5f, "-0.5"}, {std::numeric_limits<float>::quiet_NaN(), "nan"}};
    for (const auto& share : shares) {
        const std::string expected = message(share.second);
        koML::CalibratedFG<unsigned char, 16u, false> forest(koML::tForestSettings{5, 1.0f, share.first},
                                                            std::make_unique<SampleLeafGrower<unsigned char>>());
        EXPECT_EXIT_MESSAGE(forest.getClassifier(*view), expected) << share.first;
        EXPECT_TRUE(dynamic_cast<const SampleLeafGrower<unsigned char>&>(*forest.treeGrower).threads.empty());
    }
    const auto twoClasses = fiveRows<bool>();
    const std::string zero = message("0");
    EXPECT_EXIT_MESSAGE(
        (growCalibrated<bool, 1u>(3, 0.0f, *twoClasses.view(), std::make_unique<SampleLeafGrower<bool>>())), zero);
}

TEST(CalibratedFGRuns, VerboseIsSilentAndConcurrencyOneStaysOnTheCallingThread) {
    const auto data = fiveRows<unsigned long long>();
    const auto view = data.view();
    ::testing::internal::CaptureStdout();
    const auto leaves = leafWeights(*growCalibrated<unsigned long long, 16u, true>(
        7, 0.4f, *view, std::make_unique<SampleLeafGrower<unsigned long long>>()));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(leaves.size(), 7u);
    koML::CalibratedFG<unsigned long long, 1u, false> forest(koML::tForestSettings{6, 1.0f, 0.4f},
                                                            std::make_unique<SampleLeafGrower<unsigned long long>>());
    forest.getClassifier(*view);
    EXPECT_EQ(dynamic_cast<const SampleLeafGrower<unsigned long long>&>(*forest.treeGrower).threads,
              std::set<std::thread::id>{std::this_thread::get_id()});
}

// A failure inside the parallel growing reaches the caller of getClassifier: an exception as itself
// (main reports it and ends with status 1), an ended program with its message.
TEST(ForestFailures, ReachTheCallingThread) {
    const auto data = fiveRows<unsigned short>();
    const auto view = data.view();
    using Grower = FailingGrower<unsigned short>;
    EXPECT_THROW((growCalibrated<unsigned short, 16u>(20, 0.5f, *view, std::make_unique<Grower>(false))),
                 std::runtime_error);
    EXPECT_EXIT_MESSAGE((growCalibrated<unsigned short, 16u>(20, 0.5f, *view, std::make_unique<Grower>(true))),
                        "the tree grower gave up");
    koML::CascadeForest<unsigned short, 16u, true> throwing(koML::tForestSettings{40, 1.0f, 0.0f},
                                                            std::make_unique<Grower>(false));
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(throwing.getClassifier(*view), std::runtime_error);
    ::testing::internal::GetCapturedStdout();
    koML::CascadeForest<unsigned short, 1u, false> exiting(koML::tForestSettings{3, 1.0f, 0.0f},
                                                           std::make_unique<Grower>(true));
    EXPECT_EXIT_MESSAGE(exiting.getClassifier(*view), "the tree grower gave up");
    // An allocation that fails names the tree count.
    const std::string outOfMemory = exitMessage([&] {
        growCalibrated<unsigned short, 16u>(20, 0.5f, *view, std::make_unique<OutOfMemoryGrower<unsigned short>>());
    });
    EXPECT_EQ(outOfMemory.rfind("Out of memory while the trees grew: ", 0), 0u) << outOfMemory;
}

} // namespace
