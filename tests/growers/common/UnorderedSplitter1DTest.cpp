#include "growers/common/UnorderedSplitter1D.h"

#include "Problem.h"
#include "core/Random.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace greedyTest;
using koML::UnorderedSplitter1D;

namespace {

// One nominal u8 feature of `valueCount` values and a label of `classCount` classes.
struct tNominalNode {
    tProblem problem;
    std::unique_ptr<koML::LabeledDataSet<unsigned short>> view;

    tNominalNode(std::size_t valueCount, const std::vector<unsigned char>& codes,
                 const std::vector<unsigned short>& labels, std::size_t classCount = 2,
                 const std::vector<float>& weights = {})
        : problem(codes.size()) {
        problem.input<unsigned char>(nominal<unsigned char>("colour", valueCount), codes);
        problem.output<unsigned short>(classCount, labels);
        view = problem.view<unsigned short>(weights);
    }

    std::optional<koML::tSplitCandidate> search(const std::vector<std::size_t>& positions) const {
        return UnorderedSplitter1D<unsigned short, unsigned char>{}.findSplit({view.get(), 0, &positions});
    }
    std::optional<koML::tSplitCandidate> searchAll() const { return search(allPositions(view->size())); }
};

std::vector<bool> setOf(const koML::tSplitCandidate& candidate) { return *std::get<1>(candidate.condition); }

float entropy2(float p) { return -(p * std::log2(p) + (1 - p) * std::log2(1 - p)); }

} // namespace

// The codes are ordered by the share of the drawn class; the value set is the high-share rest.
// Which class is drawn is random, so each possible draw's set is named.
TEST(UnorderedSplitter1D, ValueSetIsTheHighShareRestOfTheDrawnClassOrder) {
    // Class-0 shares: code 0 1.0, code 1 0.75, code 2 0.25, code 3 0.0 (four rows each).
    tNominalNode node(4, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3},
                      {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1});
    const std::vector<bool> drawnClass0{true, true, false, false}; // order 3, 2, 1, 0; rest {1, 0}
    const std::vector<bool> drawnClass1{false, false, true, true}; // order 0, 1, 2, 3; rest {2, 3}
    const float expected = entropy2(0.125f); // both halves 7 to 1
    for (int i = 0; i < 20; ++i) {
        auto candidate = node.searchAll();
        ASSERT_TRUE(candidate);
        const std::vector<bool> set = setOf(*candidate);
        EXPECT_TRUE(set == drawnClass0 || set == drawnClass1);
        EXPECT_FLOAT_EQ(candidate->score, expected);
    }
}

TEST(UnorderedSplitter1D, EqualSharesKeepCodeOrderSoTheHigherCodeIsInTheSet) {
    // Both codes hold one row of each class: every draw gives equal keys.
    tNominalNode node(2, {0, 0, 1, 1}, {0, 1, 0, 1});
    auto candidate = node.searchAll();
    ASSERT_TRUE(candidate);
    EXPECT_EQ(setOf(*candidate), (std::vector<bool>{false, true}));
    EXPECT_FLOAT_EQ(candidate->score, 1.0f);
}

// Codes without sample weight have key 0 and sort among the lowest; the set always has n bits.
TEST(UnorderedSplitter1D, CodesWithoutSampleWeightSortLow) {
    // Codes 1 (class 0) and 3 (class 1) only, out of 5 values.
    tNominalNode node(5, {1, 1, 3, 3}, {0, 0, 1, 1});
    // Class 0 drawn: order 0, 2, 3, 4, 1; the first scored cut puts 0, 2, 3 first: set {4, 1}.
    // Class 1 drawn: order 0, 1, 2, 4, 3; the cut after 1 is the first scored: set {2, 4, 3}.
    const std::vector<bool> drawnClass0{false, true, false, false, true};
    const std::vector<bool> drawnClass1{false, false, true, true, true};
    for (int i = 0; i < 20; ++i) {
        auto candidate = node.searchAll();
        ASSERT_TRUE(candidate);
        const std::vector<bool> set = setOf(*candidate);
        EXPECT_EQ(set.size(), 5u);
        EXPECT_TRUE(set == drawnClass0 || set == drawnClass1);
        EXPECT_EQ(candidate->score, 0.0f);
    }
}

TEST(UnorderedSplitter1D, ScoreIsRecountedOnEveryRowOfTheNode) {
    // Sampled rows 0 and 2 separate the classes; row 1 (code 0, class 1) is not sampled.
    tNominalNode node(2, {0, 0, 1}, {0, 1, 1});
    auto candidate = node.search({0, 2});
    ASSERT_TRUE(candidate);
    // Whatever the set, the node's rows split into {0: classes 0, 1} and {1: class 1}.
    EXPECT_FLOAT_EQ(candidate->score, 2.0f / 3.0f);
}

TEST(UnorderedSplitter1D, WeightsCountInSharesAndScores) {
    // Code 0: class 0 weight 3; code 1: class 0 weight 1, class 1 weight 1.
    tNominalNode node(2, {0, 1, 1}, {0, 0, 1}, 2, {3.0f, 1.0f, 1.0f});
    auto candidate = node.searchAll();
    ASSERT_TRUE(candidate);
    EXPECT_FLOAT_EQ(candidate->score, 2.0f / 5.0f); // 3 * 0 + 2 * 1 bit over 5
}

TEST(UnorderedSplitter1D, NoCandidate) {
    struct tCase {
        const char* what;
        std::size_t valueCount;
        std::vector<unsigned char> codes;
        std::vector<unsigned short> labels;
        std::size_t classCount;
    };
    const std::vector<tCase> cases{
        {"one value", 1, {0, 0}, {0, 1}, 2},
        {"one code with sample weight", 3, {2, 2}, {0, 1}, 2},
        {"no classes", 2, {0, 1}, {0, 0}, 0},
    };
    for (const tCase& c : cases) {
        tProblem problem(c.codes.size());
        problem.input<unsigned char>(nominal<unsigned char>("x", c.valueCount), c.codes);
        problem.output<unsigned short>(c.classCount, c.labels);
        koML::LabeledDataSet<unsigned short> view(&problem.io, c.classCount);
        if (c.classCount > 0)
            for (std::size_t r = 0; r < c.codes.size(); ++r) view.addRow(r, 1.0f);
        const auto positions = allPositions(view.size());
        EXPECT_FALSE((UnorderedSplitter1D<unsigned short, unsigned char>{}.findSplit({&view, 0, &positions})))
            << c.what;
    }
    tNominalNode node(2, {0, 1}, {0, 1});
    EXPECT_FALSE(node.search({})) << "no positions";
}

// One class draw per call, also when the call ends without a candidate: after a call on a
// one-value feature the next search sees the same draw as a second search would.
TEST(UnorderedSplitter1D, DrawsOnceEvenWithoutCandidate) {
    tNominalNode node(4, {0, 0, 1, 1, 2, 2, 3, 3}, {0, 1, 0, 0, 1, 1, 2, 2}, 3);
    tNominalNode single(1, {0, 0}, {0, 1}, 3);
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        koML::testing::seedThreadRandom(seed);
        node.searchAll();
        auto afterSearch = node.searchAll();
        koML::testing::seedThreadRandom(seed);
        EXPECT_FALSE(single.searchAll());
        auto afterNoCandidate = node.searchAll();
        ASSERT_TRUE(afterSearch && afterNoCandidate);
        EXPECT_EQ(setOf(*afterSearch), setOf(*afterNoCandidate)) << "seed " << seed;
    }
}

TEST(UnorderedSplitter1D, BoolCodesAndBoolLabels) {
    tProblem problem(4);
    problem.input<bool>(nominal<bool>("flag", 2), {false, false, true, true});
    problem.output<bool>(2, {false, false, true, true});
    auto view = problem.view<bool>();
    const auto positions = allPositions(4);
    auto candidate = UnorderedSplitter1D<bool, bool>{}.findSplit({view.get(), 0, &positions});
    ASSERT_TRUE(candidate);
    EXPECT_EQ(setOf(*candidate).size(), 2u);
    EXPECT_EQ(candidate->score, 0.0f);
}
