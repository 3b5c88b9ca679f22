/*
 * Tests the two forest growers over every label type, at concurrency 1 or 16 and with or without
 * progress output, using test tree growers that record each tree's sample as its leaf weights. The
 * checks cover tree count and weight, the view left unchanged, how each grower samples rows,
 * refusal of zero trees, an allocation failure during growth, which threads grow trees,
 * destruction through the interface, and the progress bar. Every grower is built from forest
 * settings and a tree grower it takes ownership of, and is then asked for a classifier over a
 * labelled view.
 */
#include "ClassifierTestSupport.h"
#include "classifiers/ClassicForestGrower.h"
#include "classifiers/ForestClassifier.h"
#include "classifiers/SimpleForest.h"
#include "trees/PartitionTree.h"
#include "core/Random.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace tovanTest;

// 30 rows of class 0 and 10 rows of class 1 (of two or, for the wider types, three classes).
template <class T>
tLabelledData<T> thirtyTen() {
    // Row r has x = r, so rows 0 to 29 are class 0 and 30 to 39 class 1; class 2 of the wider
    // types has no rows.
    std::vector<float> xs;
    std::vector<std::uint64_t> labels;
    for (int r = 0; r < 40; ++r) {
        xs.push_back(static_cast<float>(r));
        labels.push_back(r < 30 ? 0 : 1);
    }
    return tLabelledData<T>(xs, labels, std::is_same_v<T, bool> ? 2 : 3);
}

template <class T>
class ForestGrowers : public ::testing::Test {
protected:
    // The template takes the grower, its concurrency and its verbose flag; the settings pass the
    // tree count and sampling rate.
    template <template <class, unsigned, bool> class Forest, unsigned N, bool V = false>
    std::unique_ptr<koML::Classifier<T>> grow(std::uint64_t trees, float sampling, const koML::LabeledDataSet<T>& view) {
        Forest<T, N, V> forest(koML::tForestSettings{trees, sampling, 0.3f}, std::make_unique<SampleLeafGrower<T>>());
        return forest.getClassifier(view);
    }
    // The class weights of every tree's leaf (the tree's sample).
    static std::vector<std::vector<float>> samples(const koML::Classifier<T>& classifier) {
        return leafWeights(classifier);
    }
};
TYPED_TEST_SUITE(ForestGrowers, LabelTypes);

TYPED_TEST(ForestGrowers, GrowEveryTreeWithWeightOneAndKeepTheViewUnchanged) {
    const auto data = thirtyTen<TypeParam>();
    const auto view = data.view();
    // A snapshot taken before growing; it must equal one taken after all four growers ran.
    const tViewSnapshot<TypeParam> before(*view);
    for (const auto& classifier : {this->template grow<koML::ClassicForestGrower, 1u>(7, 0.8f, *view),
                            this->template grow<koML::ClassicForestGrower, 16u>(7, 0.8f, *view),
                            this->template grow<koML::SimpleForest, 1u>(7, 0.8f, *view),
                            this->template grow<koML::SimpleForest, 16u>(7, 0.8f, *view)}) {
        // A reference dynamic_cast throws if the result is not a forest classifier, which fails
        // the test.
        const auto& forest = dynamic_cast<const koML::ForestClassifier<TypeParam>&>(*classifier);
        ASSERT_EQ(forest.trees.size(), 7u);
        for (const auto& tree : forest.trees) EXPECT_EQ(tree.weight, 1.0f);
        EXPECT_EQ(forest.features->names, std::vector<std::string>{"x"});
        EXPECT_EQ(forest.features->attributes[0], data.inputs.attribute.get());
    }
    EXPECT_EQ(tViewSnapshot<TypeParam>(*view), before);
}

// Classic sampling at rate 1 keeps all 10 rows of class 1 in every tree and may reduce class 0.
TYPED_TEST(ForestGrowers, ClassicSamplesKeepTheLightestClassWhole) {
    // Rate 1: the 10 rows of class 1 are always kept, class 0 keeps about a third of its 30.
    const auto data = thirtyTen<TypeParam>();
    const auto view = data.view();
    if constexpr (!std::is_same_v<TypeParam, bool>) {
        // A class without rows (class 2) makes every tree grow on the whole view.
        for (const auto& sample : this->samples(*this->template grow<koML::ClassicForestGrower, 16u>(20, 1.0f, *view)))
            EXPECT_EQ(sample, (std::vector<float>{30, 10, 0}));
    } else {
        // Seeded, at concurrency 1: the run repeats exactly, so the count of reduced samples is fixed.
        koML::testing::seedThreadRandom(11);
        std::size_t reduced = 0;
        for (const auto& sample : this->samples(*this->template grow<koML::ClassicForestGrower, 1u>(50, 1.0f, *view))) {
            EXPECT_EQ(sample[1], 10.0f);
            EXPECT_LE(sample[0], 30.0f);
            // Each row weighs 1, so a kept class-0 count is always a whole number.
            EXPECT_EQ(sample[0], std::floor(sample[0]));
            if (sample[0] < 30.0f) ++reduced;
        }
        EXPECT_GT(reduced, 0u);
    }
}

// Every row weighs 0.5, so the whole view sums to 15 for class 0 and 5 for class 1.
TYPED_TEST(ForestGrowers, SimpleSamplesAllRowsFromOneAndNoneFromZero) {
    const auto data = thirtyTen<TypeParam>();
    const auto view = data.view(std::vector<float>(40, 0.5f));
    const std::vector<float> whole = std::is_same_v<TypeParam, bool> ? std::vector<float>{15, 5}
                                                                     : std::vector<float>{15, 5, 0};
    // Rates of 1, above 1 and NaN all take every row.
    for (float rate : {1.0f, 1.5f, std::nanf("")})
        for (const auto& sample : this->samples(*this->template grow<koML::SimpleForest, 16u>(10, rate, *view)))
            EXPECT_EQ(sample, whole) << rate;
    // Rate 0 takes no row, leaving an all-zero sample.
    for (const auto& sample : this->samples(*this->template grow<koML::SimpleForest, 16u>(10, 0.0f, *view)))
        EXPECT_EQ(sample, std::vector<float>(whole.size(), 0.0f));
    for (const auto& sample : this->samples(*this->template grow<koML::SimpleForest, 16u>(10, 0.5f, *view))) {
        // A part of the rows, each with its own weight 0.5.
        EXPECT_LE(sample[0], 15.0f);
        EXPECT_LE(sample[1], 5.0f);
        // At rate 0.5 each kept row adds 0.5, so twice the class-0 weight is a whole number.
        EXPECT_EQ(sample[0] * 2, std::floor(sample[0] * 2));
    }
}

// Zero trees must end the run with this message for both growers, before any tree grows.
TYPED_TEST(ForestGrowers, ZeroTreesAreRefusedBeforeAnythingGrows) {
    const auto data = thirtyTen<TypeParam>();
    const auto view = data.view();
    const std::string message = "A forest needs at least one tree: \"number-of-trees\" is 0.";
    EXPECT_EXIT_MESSAGE((this->template grow<koML::ClassicForestGrower, 16u>(0, 1.0f, *view)), message);
    EXPECT_EXIT_MESSAGE((this->template grow<koML::SimpleForest, 1u>(0, 1.0f, *view)), message);
}

// An allocation that fails while the trees grow ends the run with a message naming the tree count.
TEST(ForestGrowers, RunningOutOfMemoryNamesTheTreeCount) {
    // The tree grower fails its allocation; the exit message must begin with the out-of-memory
    // text and name the tree-count setting.
    const auto data = thirtyTen<unsigned char>();
    koML::ClassicForestGrower<unsigned char, 16u, false> forest(koML::tForestSettings{40, 1.0f, 0.0f},
                                                                std::make_unique<OutOfMemoryGrower<unsigned char>>());
    const std::string message = exitMessage([&] { forest.getClassifier(*data.view()); });
    EXPECT_EQ(message.rfind("Out of memory while the trees grew: the process holds ", 0), 0u) << message;
    EXPECT_NE(message.find("Ask for fewer trees (\"number-of-trees\")"), std::string::npos) << message;
}

// At concurrency 1 the recording grower must have seen only the calling thread.
TEST(ForestGrowers, ConcurrencyOneGrowsEveryTreeOnTheCallingThread) {
    const auto data = thirtyTen<unsigned char>();
    const auto view = data.view();
    auto owned = std::make_unique<SampleLeafGrower<unsigned char>>();
    const SampleLeafGrower<unsigned char>& treeGrower = *owned;
    koML::SimpleForest<unsigned char, 1u, false> forest(koML::tForestSettings{12, 0.5f, 0.0f}, std::move(owned));
    auto classifier = forest.getClassifier(*view);
    EXPECT_EQ(treeGrower.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    // A second call grows a new forest with the same grower.
    EXPECT_EQ(dynamic_cast<const koML::ForestClassifier<unsigned char>&>(*forest.getClassifier(*view)).trees.size(), 12u);
}

// The counter shows the owned tree grower was destroyed exactly once when the forest grower was
// destroyed through its interface pointer.
TEST(ForestGrowers, DestroyingThroughTheInterfaceDestroysTheTreeGrower) {
    std::atomic<int> destroyed{0};
    std::unique_ptr<koML::IClassifierGrower<bool>> grower = std::make_unique<koML::ClassicForestGrower<bool, 16u, true>>(
        koML::tForestSettings{1, 1.0f, 0.0f}, std::make_unique<SampleLeafGrower<bool>>(&destroyed));
    grower.reset();
    EXPECT_EQ(destroyed.load(), 1);
}

// Verbose output starts with "\r[", passes 0.00%, prints 100.00% once and ends with "(100.00%)\n",
// the last 10 characters.
TEST(ForestGrowers, VerboseShowsTheBarFromEmptyToFullOnce) {
    const auto data = thirtyTen<unsigned short>();
    const auto view = data.view();
    koML::ClassicForestGrower<unsigned short, 16u, true> forest(koML::tForestSettings{5, 1.0f, 0.0f},
                                                               std::make_unique<SampleLeafGrower<unsigned short>>());
    ::testing::internal::CaptureStdout();
    forest.getClassifier(*view);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.rfind("\r[", 0), 0u) << output;
    EXPECT_NE(output.find("(0.00%)"), std::string::npos) << output;
    EXPECT_EQ(output.find("(100.00%)"), output.rfind("(100.00%)")) << output;
    EXPECT_EQ(output.substr(output.size() - 10), "(100.00%)\n") << output;
}

} // namespace
