#include "forests/calibrated_cascade/ForestTestSupport.h"
#include "forests/cleaning_boosting/AdaBoostForest.h"
#include "forests/cleaning_boosting/DCForest.h"
#include "growers/greedy/GreedyNarrow1D.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>

namespace {

using namespace tovanTest;

template <class T>
struct tBoosted {
    std::unique_ptr<koML::Classifier<T>> classifier;
    std::string output;

    const std::vector<koML::tWeightedClassificationTree>& trees() const {
        return dynamic_cast<const koML::ForestClassifier<T>&>(*classifier).trees;
    }
};

// Grows with the stream in its default number format (or fixed with two decimals).
template <class T, unsigned N, bool V = false>
tBoosted<T> boost(std::uint64_t trees, const koML::LabeledDataSet<T>& view, float sampling = 1.0f,
                  std::unique_ptr<koML::PartitionTreeGrower<T>> grower = std::make_unique<SampleLeafGrower<T>>(),
                  bool fixed = false) {
    koML::AdaBoostForest<T, N, V> forest(koML::tForestSettings{trees, sampling, 0.3f}, std::move(grower));
    if (fixed) std::cout << std::fixed << std::setprecision(2);
    else std::cout << std::defaultfloat << std::setprecision(6);
    ::testing::internal::CaptureStdout();
    auto classifier = forest.getClassifier(view);
    tBoosted<T> result{std::move(classifier), ::testing::internal::GetCapturedStdout()};
    std::cout << std::defaultfloat << std::setprecision(6);
    return result;
}

template <class T>
class AdaBoostForest : public ::testing::Test {};
TYPED_TEST_SUITE(AdaBoostForest, LabelTypes);

// Single-leaf trees, one per round, on three rows of class 0 and one of class 1 (weights 1/4 each):
// the first leaf (3/4, 1/4) gets the class-1 row wrong, err = 1/4; it then weighs 1/3 (= 1/4 times
// 1 / (K err)) against 1/9 for each of the others, so the second leaf is a tie that class 0 wins.
TYPED_TEST(AdaBoostForest, RoundsWeighTheirTreesByTheirError) {
    using T = TypeParam;
    const auto data = threeOne<T>();
    const auto view = data.view();
    const tViewSnapshot<T> before(*view);
    const auto boosted = boost<T, 1u>(2, *view);
    ASSERT_EQ(boosted.trees().size(), 2u);
    const auto leaves = leafWeights(*boosted.classifier);
    EXPECT_EQ(leaves[0], padded<T>({0.75f, 0.25f}));
    if constexpr (std::is_same_v<T, bool>) {
        // K = 2: alpha = log 3, then the rows weigh 1/2 by class and err = 1/2 gives alpha 0.
        EXPECT_EQ(boosted.output, "0.25\n0.5\n");
        EXPECT_NEAR(boosted.trees()[0].weight, 1.098612f, 1e-6f);
        EXPECT_EQ(boosted.trees()[1].weight, 0.0f);
        EXPECT_EQ(leaves[1], (std::vector<float>{0.5f, 0.5f}));
    } else {
        // K = 3: alpha = log 3 + log 2, then err = 1/3 and alpha = log 2 + log 2.
        EXPECT_EQ(boosted.output, "0.25\n0.333333\n");
        EXPECT_NEAR(boosted.trees()[0].weight, 1.791759f, 1e-6f);
        EXPECT_NEAR(boosted.trees()[1].weight, 1.386294f, 1e-6f);
        EXPECT_NEAR(leaves[1][0], 1.0f / 3, 1e-7f);
        EXPECT_EQ(leaves[1][0], leaves[1][1]);
        EXPECT_EQ(leaves[1][2], 0.0f);
    }
    EXPECT_EQ(tViewSnapshot<T>(*view), before);
}

TYPED_TEST(AdaBoostForest, RoundsHoldNTreesOfOneWeight) {
    using T = TypeParam;
    const auto data = threeOne<T>();
    const auto view = data.view();
    struct tCase {
        std::uint64_t requested, trees, lines;
    };
    // 100 at concurrency 16: 6 rounds of 16; fewer than 16: one round of them.
    for (const tCase& c : {tCase{100, 96, 6}, tCase{32, 32, 2}, tCase{16, 16, 1}, tCase{5, 5, 1}}) {
        const auto boosted = boost<T, 16u>(c.requested, *view);
        ASSERT_EQ(boosted.trees().size(), c.trees) << c.requested;
        EXPECT_EQ(static_cast<std::uint64_t>(std::count(boosted.output.begin(), boosted.output.end(), '\n')), c.lines);
        for (std::size_t i = 0; i < c.trees; ++i)
            EXPECT_EQ(boosted.trees()[i].weight, boosted.trees()[i - i % 16].weight) << i;
    }
    EXPECT_EQ((boost<T, 1u>(7, *view).trees().size()), 7u);
}

// A separable problem: deep trees grown on every row get every row right, err = 0, and the clamped
// error gives every tree the finite weight log((1 - 1e-6) / 1e-6) + log(K - 1); every prediction is
// a number. (On a subsample a tree can miss the row next to the class boundary, whatever the draw
// makes of it, so the trees take every row.)
TYPED_TEST(AdaBoostForest, AFlawlessRoundGivesFiniteWeights) {
    using T = TypeParam;
    std::vector<float> xs;
    std::vector<std::uint64_t> labels;
    for (int r = 0; r < 60; ++r) { // within the attribute's bounds [0, 10]
        xs.push_back(static_cast<float>(r) * 0.125f);
        labels.push_back(r < 30 ? 0 : 1);
    }
    const tLabelledData<T> data(xs, labels, std::is_same_v<T, bool> ? 2 : 3);
    const auto view = data.view();
    const auto boosted =
        boost<T, 16u>(32, *view, 1.0f, std::make_unique<koML::GreedyNarrow1D<T>>(koML::tTreeSettings{64, 1, 1.0f}));
    EXPECT_EQ(boosted.output, "0\n0\n");
    const float bound = koML::AdaBoostForest<T, 16u, false>::roundErrorBound;
    const float alpha = std::log((1.0f - bound) / bound) + (std::is_same_v<T, bool> ? 0.0f : std::log(2.0f));
    for (const auto& tree : boosted.trees()) EXPECT_EQ(tree.weight, alpha);
    for (float x : xs) {
        const auto [label, confidence] = boosted.classifier->predict(instance(x));
        EXPECT_EQ(label, koML::labelOfClass<T>(x < 3.75f ? 0 : 1));
        EXPECT_TRUE(std::isfinite(confidence));
    }
}

// One wrong row in 1.1 million (here one row weighing 1 beside one weighing 1,099,999): err is
// small but not 0, and the formulas apply as they are. The tree weighs
// logf(1,099,999) + logf(K - 1) = 13.9108 (+ log 2), not the 13.8155 of an error raised to 1e-6, and
// the wrong row's new weight is 1/K, as much as all the right ones together.
TEST(AdaBoostForestRuns, ASmallErrorIsTakenAsItIs) {
    auto check = [](auto label, float classTerm) {
        using T = decltype(label);
        const tLabelledData<T> data({0, 1}, {0, 1}, std::is_same_v<T, bool> ? 2 : 3);
        const auto boosted = boost<T, 1u>(2, *data.view({1099999.0f, 1.0f}));
        ASSERT_EQ(boosted.trees().size(), 2u);
        EXPECT_NEAR(boosted.trees()[0].weight, 13.9108f + classTerm, 1e-4f);
        const float k = std::is_same_v<T, bool> ? 2.0f : 3.0f;
        const auto leaves = leafWeights(*boosted.classifier);
        EXPECT_NEAR(leaves[1][0], 1.0f / k, 1e-6f);
        EXPECT_NEAR(leaves[1][1], 1.0f / k, 1e-6f);
    };
    check(bool{}, 0.0f);
    check(static_cast<unsigned char>(0), std::log(2.0f));
}

TEST(AdaBoostForestRuns, EveryRowWrongOrOneClassKeepsTheWeightsFinite) {
    // Rate 0: the tree is grown on no rows and says class 0; all rows are class 1, so err = 1.
    const tLabelledData<unsigned int> ones({0, 1, 2, 3}, {1, 1, 1, 1}, 3);
    const auto wrong = boost<unsigned int, 1u>(1, *ones.view(), 0.0f);
    EXPECT_EQ(wrong.output, "1\n");
    const float bound = koML::AdaBoostForest<unsigned int, 1u, false>::roundErrorBound;
    const float highest = 1.0f - bound;
    EXPECT_EQ(wrong.trees()[0].weight, std::log((1.0f - highest) / highest) + std::log(2.0f));
    EXPECT_TRUE(std::isfinite(wrong.trees()[0].weight));
    // One class: no class to be wrong in, the class term is left out.
    const tLabelledData<unsigned char> single({0, 1, 2}, {0, 0, 0}, 1);
    const auto one = boost<unsigned char, 16u>(16, *single.view());
    for (const auto& tree : one.trees()) EXPECT_EQ(tree.weight, std::log((1.0f - bound) / bound));
    const auto [label, confidence] = one.classifier->predict(instance(1.0f));
    EXPECT_EQ(label, 0);
    EXPECT_EQ(confidence, 1.0f);
}

TEST(AdaBoostForestRuns, VerboseShowsTheRoundsAndTheErrorsInTheBarsFormat) {
    const auto data = threeOne<unsigned short>();
    const auto boosted = boost<unsigned short, 16u, true>(32, *data.view());
    EXPECT_NE(boosted.output.find("(0.00%)0.25\n"), std::string::npos) << boosted.output;
    EXPECT_NE(boosted.output.find("0.33\n"), std::string::npos) << boosted.output;
    EXPECT_EQ(boosted.output.substr(boosted.output.size() - 10), "(100.00%)\n") << boosted.output;
}

// A failure inside a parallel run reaches the caller: an exception as itself, an ended program
// with its message.
TEST(CleaningBoostingFailures, ReachTheCallingThread) {
    const auto data = threeOne<unsigned short>();
    const auto view = data.view();
    using Grower = FailingGrower<unsigned short>;
    EXPECT_THROW((boost<unsigned short, 16u>(32, *view, 1.0f, std::make_unique<Grower>(false))), std::runtime_error);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EXIT_MESSAGE((boost<unsigned short, 1u>(3, *view, 1.0f, std::make_unique<Grower>(true))),
                        "the tree grower gave up");
    ::testing::internal::GetCapturedStdout();
    koML::DCForest<unsigned short, 16u, false> cleaning(koML::tForestSettings{5, 1.0f, 0.0f},
                                                        std::make_unique<Grower>(false));
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(cleaning.getClassifier(*view), std::runtime_error);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Org size: 4\ndataSet.size() = 4 -- 3, 1, 0, \n");
}

} // namespace
