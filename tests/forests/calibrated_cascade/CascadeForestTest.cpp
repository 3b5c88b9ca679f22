#include "ForestTestSupport.h"
#include "core/Random.h"
#include "forests/calibrated_cascade/CascadeForest.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

namespace {

using namespace tovanTest;

template <class T, unsigned N, bool V = false>
std::unique_ptr<koML::Classifier<T>> growCascade(std::uint64_t trees, float sampling,
                                                 const koML::LabeledDataSet<T>& view) {
    koML::CascadeForest<T, N, V> forest(koML::tForestSettings{trees, sampling, 0.3f},
                                        std::make_unique<SampleLeafGrower<T>>());
    return forest.getClassifier(view);
}

// n copies of a leaf's class weights.
std::vector<std::vector<float>> times(std::size_t n, const std::vector<float>& weights) {
    return std::vector<std::vector<float>>(n, weights);
}

std::vector<std::vector<float>> concat(std::initializer_list<std::vector<std::vector<float>>> parts) {
    std::vector<std::vector<float>> result;
    for (const auto& part : parts) result.insert(result.end(), part.begin(), part.end());
    return result;
}

template <class T>
class CascadeForest : public ::testing::Test {};
TYPED_TEST_SUITE(CascadeForest, LabelTypes);

// Single-leaf trees on three rows of class 0 and one of class 1: the first stage's leaf (3, 1) gets
// the class-1 row wrong (weight 1 + 3), the second's (3, 4) the three class-0 rows (each 1 + 3).
TYPED_TEST(CascadeForest, StagesRaiseTheRowsTheirTreesGetWrongByThree) {
    using T = TypeParam;
    const auto data = threeOne<T>();
    const auto view = data.view();
    const tViewSnapshot<T> before(*view);
    const auto a = padded<T>({3, 1}), b = padded<T>({3, 4}), c = padded<T>({12, 4});
    // Concurrency 1: one tree per stage; every sampling rate of 1 or more keeps every row.
    for (float rate : {1.0f, 1.5f}) EXPECT_EQ(leafWeights(*growCascade<T, 1u>(3, rate, *view)), (std::vector{a, b, c}));
    // Concurrency 16, 40 trees: stages of 16, 16 and 8 trees, each stage scored by its own trees.
    ::testing::internal::CaptureStdout(); // the verbose instance's progress bar
    const auto verbose = growCascade<T, 16u, true>(40, 1.0f, *view);
    ::testing::internal::GetCapturedStdout();
    const auto plain = growCascade<T, 16u>(40, 1.0f, *view);
    for (const koML::Classifier<T>* classifier : {plain.get(), verbose.get()}) {
        EXPECT_EQ(leafWeights(*classifier), concat({times(16, a), times(16, b), times(8, c)}));
        for (const auto& tree : dynamic_cast<const koML::ForestClassifier<T>&>(*classifier).trees)
            EXPECT_EQ(tree.weight, 1.0f);
    }
    EXPECT_EQ(tViewSnapshot<T>(*view), before);
}

TYPED_TEST(CascadeForest, StageSizesFollowTheConcurrency) {
    using T = TypeParam;
    const auto data = threeOne<T>();
    const auto view = data.view();
    const auto a = padded<T>({3, 1}), b = padded<T>({3, 4});
    struct tCase {
        std::uint64_t trees;
        std::vector<std::vector<float>> leaves;
    };
    // Up to 16 trees: one stage, never scored; 17: a stage of 16, then one tree on the raised rows.
    const tCase cases[] = {{1, times(1, a)}, {16, times(16, a)}, {17, concat({times(16, a), times(1, b)})}};
    for (const tCase& c : cases)
        EXPECT_EQ(leafWeights(*growCascade<T, 16u>(c.trees, 1.0f, *view)), c.leaves) << c.trees;
}

TYPED_TEST(CascadeForest, SamplesAreAlwaysDrawn) {
    using T = TypeParam;
    const auto data = threeOne<T>();
    const auto view = data.view();
    // Rate 0 keeps no row: every tree is grown on an empty view.
    EXPECT_EQ(leafWeights(*growCascade<T, 1u>(3, 0.0f, *view)), times(3, padded<T>({})));
    // Rate 0.5, seeded at concurrency 1: each tree sees a part of the working rows, whose weights
    // (1 raised by 3 per miss) are whole numbers; some trees miss the class-1 row.
    koML::testing::seedThreadRandom(5);
    std::size_t withoutClassOne = 0;
    for (const auto& leaf : leafWeights(*growCascade<T, 1u>(30, 0.5f, *view))) {
        for (float w : leaf) EXPECT_EQ(w, std::floor(w));
        if (leaf[1] == 0.0f) ++withoutClassOne;
    }
    EXPECT_GT(withoutClassOne, 0u);
}

TEST(CascadeForestRuns, ZeroTreesAreRefusedAndAnEmptyViewGrowsEveryStage) {
    const auto data = threeOne<unsigned char>();
    const auto empty = std::make_unique<koML::LabeledDataSet<unsigned char>>(&data.problem);
    EXPECT_EXIT_MESSAGE((growCascade<unsigned char, 16u>(0, 1.0f, *empty)),
                        "A forest needs at least one tree: \"number-of-trees\" is 0.");
    EXPECT_EQ(leafWeights(*growCascade<unsigned char, 16u>(20, 1.0f, *empty)), times(20, padded<unsigned char>({})));
}

TEST(CascadeForestRuns, VerboseShowsTheBarOverAllStagesOnce) {
    const auto data = threeOne<unsigned short>();
    const auto view = data.view();
    ::testing::internal::CaptureStdout();
    growCascade<unsigned short, 16u, true>(40, 1.0f, *view);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.rfind("\r[", 0), 0u) << output;
    EXPECT_NE(output.find("(0.00%)"), std::string::npos) << output;
    EXPECT_EQ(output.find("(100.00%)"), output.rfind("(100.00%)")) << output;
    EXPECT_EQ(output.substr(output.size() - 10), "(100.00%)\n") << output;
}

TEST(CascadeForestRuns, ConcurrencyOneGrowsOnTheCallingThread) {
    const auto data = threeOne<bool>();
    const auto view = data.view();
    koML::CascadeForest<bool, 1u, false> forest(koML::tForestSettings{5, 1.0f, 0.0f},
                                                std::make_unique<SampleLeafGrower<bool>>());
    EXPECT_EQ(leafWeights(*forest.getClassifier(*view)).size(), 5u);
    EXPECT_EQ(dynamic_cast<const SampleLeafGrower<bool>&>(*forest.treeGrower).threads,
              std::set<std::thread::id>{std::this_thread::get_id()});
}

} // namespace
