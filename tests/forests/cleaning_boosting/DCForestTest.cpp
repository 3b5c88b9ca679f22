#include "forests/calibrated_cascade/ForestTestSupport.h"
#include "forests/cleaning_boosting/DCForest.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <iostream>

namespace {

using namespace tovanTest;

// The classifier and what the call wrote to standard output, which is set to the default number
// format first (a progress bar drawn earlier in the process leaves it fixed with two decimals).
template <class T>
struct tCleaned {
    std::unique_ptr<koML::Classifier<T>> classifier;
    std::string output;
};

template <class T, unsigned N, bool V = false>
tCleaned<T> clean(std::uint64_t trees, const koML::LabeledDataSet<T>& view,
                  std::unique_ptr<koML::PartitionTreeGrower<T>> grower = std::make_unique<SampleLeafGrower<T>>()) {
    koML::DCForest<T, N, V> forest(koML::tForestSettings{trees, 1.0f, 0.3f}, std::move(grower));
    std::cout << std::defaultfloat << std::setprecision(6);
    ::testing::internal::CaptureStdout();
    auto classifier = forest.getClassifier(view);
    return {std::move(classifier), ::testing::internal::GetCapturedStdout()};
}

// `zeros` class-0 rows, then `ones` class-1 rows.
template <class T>
tLabelledData<T> classes(std::size_t zeros, std::size_t ones) {
    std::vector<float> xs;
    std::vector<std::uint64_t> labels;
    for (std::size_t r = 0; r < zeros + ones; ++r) {
        xs.push_back(static_cast<float>(r));
        labels.push_back(r < zeros ? 0 : 1);
    }
    return tLabelledData<T>(xs, labels, std::is_same_v<T, bool> ? 2 : 3);
}

// The class weights of a report line, with the zero of the third class of the wider label types.
template <class T>
std::string weightsText(const std::string& two) {
    return std::is_same_v<T, bool> ? two : two + "0, ";
}

template <class T>
class DCForest : public ::testing::Test {};
TYPED_TEST_SUITE(DCForest, LabelTypes);

// 100 rows of class 0 and 5 of class 1 in folds of 10 or 11 rows: no fold holds more class-1 rows
// than class-0 ones, so every fold forest of single-leaf trees says class 0, whatever the shuffle.
TYPED_TEST(DCForest, KeepsTheRowsTheFoldForestsAgreeOn) {
    using T = TypeParam;
    const auto data = classes<T>(100, 5);
    const auto view = data.view();
    const tViewSnapshot<T> before(*view);
    for (const auto& cleaned : {clean<T, 1u>(3, *view), clean<T, 16u>(20, *view)}) {
        EXPECT_EQ(cleaned.output, "Org size: 105\ndataSet.size() = 105 -- " + weightsText<T>("100, 5, ") +
                                      "\nFinal size: 100\ndataSet.size() = 100 -- " + weightsText<T>("100, 0, ") +
                                      "\n");
        const auto leaves = leafWeights(*cleaned.classifier);
        EXPECT_EQ(leaves, std::vector(leaves.size() == 3 ? 3 : 20, padded<T>({100})));
    }
    EXPECT_EQ(tViewSnapshot<T>(*view), before);
}

// Ten rows make ten folds of one row: a row's votes come from the nine other rows' classes.
TYPED_TEST(DCForest, EightRightVotesOfNineKeepARowAndSevenDropIt) {
    using T = TypeParam;
    // 9 + 1: each class-0 row has 8 right votes and stays; the class-1 row has none.
    const auto nineOne = classes<T>(9, 1);
    EXPECT_EQ(leafWeights(*clean<T, 1u>(2, *nineOne.view()).classifier), std::vector(2, padded<T>({9})));
    // 8 + 2: 7 right votes for a class-0 row, 1 for a class-1 row: no row stays, so the forest is
    // grown on all rows and a line after the reports says so.
    const auto eightTwo = classes<T>(8, 2);
    const auto dropped = clean<T, 16u>(4, *eightTwo.view());
    EXPECT_EQ(dropped.output, "Org size: 10\ndataSet.size() = 10 -- " + weightsText<T>("8, 2, ") +
                                  "\nFinal size: 0\ndataSet.size() = 0 -- " + weightsText<T>("0, 0, ") +
                                  "\nNo row was kept: the forest is grown on all rows.\n");
    EXPECT_EQ(leafWeights(*dropped.classifier), std::vector(4, padded<T>({8, 2})));
}

TYPED_TEST(DCForest, EmptyFoldsVoteForClassZero) {
    using T = TypeParam;
    // Three rows fill three folds; the seven empty ones say class 0: each class-0 row has 8 right
    // votes (one row and seven empty folds), the class-1 row none.
    const auto three = classes<T>(2, 1);
    EXPECT_EQ(leafWeights(*clean<T, 16u>(3, *three.view()).classifier), std::vector(3, padded<T>({2})));
    // No rows: the folds, the reports and the forest are empty.
    const koML::LabeledDataSet<T> empty(&three.problem);
    const auto none = clean<T, 1u>(2, empty);
    EXPECT_EQ(none.output, "Org size: 0\ndataSet.size() = 0 -- " + weightsText<T>("0, 0, ") + "\nFinal size: 0\n" +
                               "dataSet.size() = 0 -- " + weightsText<T>("0, 0, ") +
                               "\nNo row was kept: the forest is grown on all rows.\n");
    EXPECT_EQ(leafWeights(*none.classifier), std::vector(2, padded<T>({})));
}

TEST(DCForestRuns, ReportsFollowTheStreamFormatAndWeights) {
    const auto data = classes<unsigned char>(100, 5);
    const auto view = data.view(std::vector<float>(105, 0.5f));
    koML::DCForest<unsigned char, 16u, true> forest(koML::tForestSettings{5, 0.7f, 0.0f},
                                                   std::make_unique<SampleLeafGrower<unsigned char>>());
    std::cout << std::fixed << std::setprecision(2);
    ::testing::internal::CaptureStdout();
    const auto classifier = forest.getClassifier(*view);
    const std::string output = ::testing::internal::GetCapturedStdout();
    std::cout << std::defaultfloat << std::setprecision(6);
    EXPECT_EQ(output, "Org size: 52.50\ndataSet.size() = 105 -- 50.00, 2.50, 0.00, \n"
                      "Final size: 50.00\ndataSet.size() = 100 -- 50.00, 0.00, 0.00, \n");
    // Below 1 the trees are grown on samples of the kept rows.
    for (const auto& leaf : leafWeights(*classifier)) {
        EXPECT_LE(leaf[0], 50.0f);
        EXPECT_EQ(leaf[1], 0.0f);
    }
}

} // namespace
