/*
 * Tests for the greedy one-dimensional grower and its boolean variant BinGN1D: the row and feature
 * sample sizes, the score each stores in a split, the stop rules, tie-breaking, value-set splits
 * of nominal features and the exits on unsupported feature types. Each test builds a tProblem,
 * takes a labeled view, grows with tTreeSettings {max depth, leaf size, feature proportion} and
 * inspects the root, where index 1 is a split read through splitOf and index 2 a leaf read through
 * leafView. Tests that compare two growths seed the thread's random state to the same value before
 * each one, so both see the same draws.
 */
#include "growers/greedy/BinGN1D.h"
#include "growers/common/GreedyGrowth.h"
#include "growers/greedy/GreedyNarrow1D.h"
#include "growers/common/GreedySplitTables.h"

#include "growers/common/Problem.h"
#include "core/Random.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace greedyTest;
using koML::BinGN1D;
using koML::GreedyNarrow1D;
using koML::tTreeSettings;
using koML::tGreedySplitTables;

namespace {

// Shannon entropy in bits of the given shares; zero shares are skipped so that 0 * log2(0) does
// not turn the sum into NaN. For example, {0.6, 0.4} gives about 0.971.
float entropyBits(std::initializer_list<float> shares) {
    float h = 0.0f;
    for (float p : shares)
        if (p > 0.0f) h -= p * std::log2(p);
    return h;
}

// Values 1, 2, 3 of class 0 and 10, 11 of class 1 over bounds [0, 16].
template <class T>
tProblem separable() {
    // Rows alternate between the classes, so row order differs from value order; a cut between 3
    // and 10 leaves rows 0, 2, 4 on the first side and rows 1, 3 on the second.
    tProblem problem(5);
    problem.input<float>(numerical<float>("x", 0.0f, 16.0f), {1.0f, 10.0f, 2.0f, 11.0f, 3.0f});
    problem.output<T>(2, {0, 1, 0, 1, 0});
    return problem;
}

} // namespace

// k = ceil((p * 1536.64) * (1 - p)) with p the smallest class share.
TEST(GreedyRowSample, SizeFromTheSmallestClassShare) {
    struct tCase {
        std::vector<float> weights;
        std::uint64_t k;
    };
    // Worked cases: p = 0.5 gives 768.32 * 0.5 = 384.16, so k = 385; p = 0.1 gives 153.664 * 0.9 =
    // 138.2976, so k = 139. The order of the classes does not matter, and no weight at all gives
    // 0.
    const std::vector<tCase> cases{
        {{50, 50}, 385}, {{10, 90}, 139}, {{1, 99}, 16}, {{1, 999}, 2}, {{1, 9999}, 1}, {{90, 10}, 139},
        // Only the classes present count: an absent class no longer makes k 0.
        {{0, 50, 50}, 385}, {{10, 0, 90}, 139},
        {{0, 0, 0}, 0}, {{}, 0},
    };
    for (const tCase& c : cases) {
        float total = 0.0f;
        for (float w : c.weights) total += w;
        // The total is passed apart from the weights, so each case sums them itself.
        EXPECT_EQ(koML::rowSampleSize(c.weights.data(), c.weights.size(), total), c.k)
            << c.weights.size() << " classes";
    }
}

TEST(GreedyFeatureSample, CeilOfTheProportionClampedToACount) {
    // 10 * 0.25 = 2.5 rounds up to 3.
    EXPECT_EQ(koML::featureSampleSize(10, 0.25f), 3u);
    EXPECT_EQ(koML::featureSampleSize(10, 1.0f), 10u);
    EXPECT_EQ(koML::featureSampleSize(10, 0.0f), 0u);
    EXPECT_EQ(koML::featureSampleSize(10, -1.0f), 0u);
    // A NaN proportion gives 0, the same as 0 or a negative proportion.
    EXPECT_EQ(koML::featureSampleSize(10, std::nanf("")), 0u);
    EXPECT_EQ(koML::featureSampleSize(0, 1.0f), 0u);
    // A product beyond any count clamps to the all-ones value instead of overflowing.
    EXPECT_EQ(koML::featureSampleSize(10, 1e30f), ~0ull); // the sampler then takes every feature
}

// The split stores the gain G = H - s: the node's entropy minus the candidate's score, in bits.
TEST(GreedyNarrow1D, StoresTheInformationGain) {
    tProblem pure = separable<unsigned char>();
    auto view = pure.view<unsigned char>();
    auto root = GreedyNarrow1D<unsigned char>({5, 0, 1.0f}).grow(*view);
    const auto& split = splitOf(*root);
    // The bin width is 16 / 512 = 0.03125; value 3 falls in bin 96, so the threshold sits at cut
    // 97, right after it.
    EXPECT_EQ(std::get<float>(std::get<0>(split.condition)), 3.03125f); // cut 97: 97 * 16 / 512
    // Both children are pure, so their score is 0 and the gain equals the node's entropy of about
    // 0.971 bits.
    EXPECT_FLOAT_EQ(split.score, entropyBits({0.6f, 0.4f}) - 0.0f);
    EXPECT_EQ(rowIndices(leafView(*split.first)), (std::vector<std::uint64_t>{0, 2, 4}));
    EXPECT_EQ(rowIndices(leafView(*split.second)), (std::vector<std::uint64_t>{1, 3}));

    // Classes 0, 0, 1, 0 at 1, 2, 3, 4: the best cut leaves {0, 0} | {1, 0}, s = 0.5.
    tProblem mixed(4);
    // Node (3, 1) has entropy of about 0.811. The sides {0, 0} and {1, 0} have entropies 0 and 1,
    // and weighted by 2 / 4 each they give s = 0.5, so the gain is about 0.311.
    mixed.input<float>(numerical<float>("x", 0.0f, 8.0f), {1.0f, 2.0f, 3.0f, 4.0f});
    mixed.output<unsigned char>(2, {0, 0, 1, 0});
    auto mixedView = mixed.view<unsigned char>();
    root = GreedyNarrow1D<unsigned char>({1, 0, 1.0f}).grow(*mixedView);
    EXPECT_FLOAT_EQ(splitOf(*root).score, entropyBits({0.75f, 0.25f}) - 0.5f);
}

TEST(BinGN1D, StoresTheShareOfClassOne) {
    const std::size_t n = 100;
    tProblem problem(n);
    std::vector<float> x(n);
    std::vector<bool> labels(n);
    for (std::size_t r = 0; r < n; ++r) {
        // Rows 30 to 99 are class one and sit at 0.75, so the share of class one is 70 / 100 =
        // 0.7, which the test checks exactly.
        labels[r] = r >= 30;
        x[r] = labels[r] ? 0.75f : 0.25f;
    }
    problem.input<float>(numerical<float>("x", 0.0f, 1.0f), x);
    problem.output<bool>(2, labels);
    auto view = problem.view<bool>();
    auto root = BinGN1D({3, 0, 1.0f}).grow(*view);
    EXPECT_EQ(splitOf(*root).score, 0.7f);
    // The same node grown for gain stores H - 0.
    root = GreedyNarrow1D<bool>({3, 0, 1.0f}).grow(*view);
    // With pure children the gain is the whole entropy H(0.3, 0.7), about 0.881 bits.
    EXPECT_FLOAT_EQ(splitOf(*root).score, entropyBits({0.3f, 0.7f}));
}

// BinGN1D differs from GreedyNarrow1D<bool> in the stored score only: with the same random draws
// it grows the same tree.
TEST(BinGN1D, GrowsAsGreedyNarrow1DWithTheSameDraws) {
    const std::size_t n = 3000;
    std::mt19937 data(7);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    tProblem problem(n);
    std::vector<float> a(n), b(n);
    std::vector<unsigned char> c(n);
    std::vector<bool> labels(n);
    for (std::size_t r = 0; r < n; ++r) {
        a[r] = uniform(data);
        b[r] = uniform(data);
        c[r] = static_cast<unsigned char>(data() % 6);
        // The labels depend on all three features plus noise, so the tree makes several splits
        // over both numerical and nominal features.
        labels[r] = a[r] + 0.5f * b[r] + 0.1f * c[r] > 0.9f + 0.3f * uniform(data);
    }
    problem.input<float>(numerical<float>("a", 0.0f, 1.0f), a);
    problem.input<float>(numerical<float>("b", 0.0f, 1.0f), b);
    problem.input<unsigned char>(nominal<unsigned char>("c", 6), c);
    problem.output<bool>(2, labels);
    auto view = problem.view<bool>();
    // A proportion of 0.6 makes feature sampling draw from the random state, which is why both
    // growths must be seeded alike.
    const tTreeSettings settings{8, 4, 0.6f};

    koML::testing::seedThreadRandom(42);
    auto gain = GreedyNarrow1D<bool>(settings).grow(*view);
    koML::testing::seedThreadRandom(42);
    auto share = BinGN1D(settings).grow(*view);

    // The stack walks both trees in step, comparing the node kind everywhere, the rows at leaves
    // and the feature and condition at splits.
    std::vector<std::pair<const koML::tPartitionNode<bool>*, const koML::tPartitionNode<bool>*>> pending{
        {gain.get(), share.get()}};
    std::size_t splits = 0;
    while (!pending.empty()) {
        auto [g, s] = pending.back();
        pending.pop_back();
        ASSERT_EQ(g->index(), s->index());
        if (g->index() == 2) {
            EXPECT_EQ(rowIndices(leafView(*g)), rowIndices(leafView(*s)));
            continue;
        }
        const auto& gs = splitOf(*g);
        const auto& ss = splitOf(*s);
        EXPECT_EQ(gs.featureIndex, ss.featureIndex);
        EXPECT_TRUE(sameCondition(gs.condition, ss.condition));
        ++splits;
        pending.push_back({gs.first.get(), ss.first.get()});
        pending.push_back({gs.second.get(), ss.second.get()});
    }
    // More than three splits makes sure the comparison reaches below the root.
    EXPECT_GT(splits, 3u);
}

// With three or more classes a node where one class is absent is still split.
TEST(GreedyNarrow1D, SplitsANodeWhereAClassIsAbsent) {
    tProblem problem(4);
    problem.input<float>(numerical<float>("x", 0.0f, 1.0f), {0.1f, 0.2f, 0.8f, 0.9f});
    problem.output<unsigned short>(3, {0, 0, 2, 2}); // class 1 absent
    auto view = problem.view<unsigned short>();
    // The present classes split evenly (2, 2), so the node's entropy is 1 bit; pure children make
    // the gain exactly 1.
    auto root = GreedyNarrow1D<unsigned short>({4, 0, 1.0f}).grow(*view);
    ASSERT_EQ(root->index(), 1u);
    EXPECT_FLOAT_EQ(splitOf(*root).score, 1.0f);
}

TEST(GreedyNarrow1D, StopRules) {
    struct tCase {
        const char* what;
        tTreeSettings settings;
        std::vector<float> weights;
        std::vector<unsigned int> labels;
        bool split;
    };
    // The leaf-size pair shows the boundary: 5 rows with leaf size 5 stay a leaf, while leaf size
    // 4 allows a split.
    const std::vector<tCase> cases{
        {"max depth 0", {0, 0, 1.0f}, {}, {0, 1, 0, 1, 0}, false},
        {"rows not above the leaf size", {5, 5, 1.0f}, {}, {0, 1, 0, 1, 0}, false},
        {"one row more than the leaf size", {5, 4, 1.0f}, {}, {0, 1, 0, 1, 0}, true},
        {"pure node", {5, 0, 1.0f}, {}, {1, 1, 1, 1, 1}, false},
        {"all weights 0", {5, 0, 1.0f}, {0, 0, 0, 0, 0}, {0, 1, 0, 1, 0}, false},
        {"feature proportion 0", {5, 0, 0.0f}, {}, {0, 1, 0, 1, 0}, false},
    };
    for (const tCase& c : cases) {
        tProblem problem(5);
        problem.input<float>(numerical<float>("x", 0.0f, 16.0f), {1.0f, 10.0f, 2.0f, 11.0f, 3.0f});
        problem.output<unsigned int>(2, c.labels);
        auto view = problem.view<unsigned int>(c.weights);
        auto root = GreedyNarrow1D<unsigned int>(c.settings).grow(*view);
        EXPECT_EQ(root->index(), c.split ? 1u : 2u) << c.what;
        if (!c.split) {
            const auto& leaf = leafView(*root);
            EXPECT_EQ(rowIndices(leaf), (std::vector<std::uint64_t>{0, 1, 2, 3, 4})) << c.what;
            // Even a stopped root gets a leaf view of its own, a different object from the input
            // view.
            EXPECT_NE(&leaf, view.get());
        }
    }
}

TEST(GreedyNarrow1D, EmptyViewGivesOneEmptyLeaf) {
    tProblem problem = separable<unsigned long long>();
    // A data set over the problem's io with no rows.
    koML::LabeledDataSet<unsigned long long> empty(&problem.io);
    auto root = GreedyNarrow1D<unsigned long long>({5, 0, 1.0f}).grow(empty);
    ASSERT_EQ(root->index(), 2u);
    EXPECT_EQ(leafView(*root).size(), 0u);
    EXPECT_EQ(leafView(*root).total(), 0.0f);
}

// Of equal best scores the earlier feature in the sample order (index order with proportion 1) wins.
TEST(GreedyNarrow1D, TiesGoToTheEarlierFeature) {
    tProblem problem(4);
    const std::vector<float> x{0.1f, 0.2f, 0.8f, 0.9f};
    // The void feature takes index 0, so x1 is feature 1; x1 and x2 hold the same values and so
    // give equal best scores.
    problem.voidInput("nothing");
    problem.input<float>(numerical<float>("x1", 0.0f, 1.0f), x);
    problem.input<float>(numerical<float>("x2", 0.0f, 1.0f), x);
    problem.output<unsigned char>(2, {0, 0, 1, 1});
    auto view = problem.view<unsigned char>();
    auto root = GreedyNarrow1D<unsigned char>({1, 0, 1.0f}).grow(*view);
    EXPECT_EQ(splitOf(*root).featureIndex, 1u); // the void feature offers nothing
}

TEST(GreedyNarrow1D, NominalFeaturesSplitByValueSetsUnlessMarkedOrdered) {
    tProblem problem(4);
    problem.input<unsigned char>(nominal<unsigned char>("colour", 3), {0, 2, 1, 2});
    problem.output<unsigned char>(2, {0, 1, 0, 1});
    auto view = problem.view<unsigned char>();
    auto root = GreedyNarrow1D<unsigned char>({1, 0, 1.0f}).grow(*view);
    // Colours 0 and 1 are both class 0 and colour 2 is class 1, so the value set puts 0 and 1 on
    // one side and 2 on the other.
    const auto& set = *std::get<1>(splitOf(*root).condition);
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(set[0], set[1]);
    EXPECT_NE(set[0], set[2]);

    tProblem ordered(4);
    // With the ordered flag the same u8 feature goes to the ordered splitter, which ends the
    // program with the message below.
    ordered.input<unsigned char>(nominal<unsigned char>("colour", 3, true), {0, 2, 1, 2});
    ordered.output<unsigned char>(2, {0, 1, 0, 1});
    auto orderedView = ordered.view<unsigned char>();
    EXPECT_EXIT_MESSAGE(GreedyNarrow1D<unsigned char>({1, 0, 1.0f}).grow(*orderedView),
                        "OrderedSplitter1D, unsupported data type: 2");
}

TEST(GreedyNarrow1D, OrderedI32FeatureEndsTheProgram) {
    tProblem problem(4);
    problem.input<int>(numerical<int>("age", 0, 100), {10, 20, 30, 40});
    problem.output<bool>(2, {false, false, true, true});
    auto view = problem.view<bool>();
    // runCatchingExit reports whether the call exited, its status and its message; the exit status
    // here is 1.
    const tovanTest::tExitOutcome outcome =
        tovanTest::runCatchingExit([&] { GreedyNarrow1D<bool>({3, 0, 1.0f}).grow(*view); });
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.message, "OrderedSplitter1D, unsupported data type: 8");
    EXPECT_EXIT_MESSAGE(BinGN1D({3, 0, 1.0f}).grow(*view), "OrderedSplitter1D, unsupported data type: 8");
    // A root stopped by a stop rule never searches.
    EXPECT_EQ(GreedyNarrow1D<bool>({0, 0, 1.0f}).grow(*view)->index(), 2u);
}

TEST(GreedyNarrow1D, VoidPartitionEndsTheProgram) {
    tProblem problem(2);
    problem.voidInput("nothing");
    problem.output<bool>(2, {false, true});
    auto view = problem.view<bool>();
    // The partition table is indexed by data type, and its void entry exits instead of splitting.
    EXPECT_EXIT_MESSAGE((tGreedySplitTables<bool>::partition[koML::dataTypeVoid](
                            {view.get(), 0, koML::SplitCondition{}, 0.0f})),
                        "Cannot split on feature of type void.");
    // These table entries return no candidate rather than exiting.
    EXPECT_FALSE(tGreedySplitTables<bool>::ordered[koML::dataTypeVoid]({view.get(), 0, nullptr}));
    EXPECT_FALSE(tGreedySplitTables<bool>::unordered[koML::dataTypeF32]({view.get(), 0, nullptr}));
    EXPECT_FALSE(tGreedySplitTables<bool>::unordered[koML::dataTypeI8]({view.get(), 0, nullptr}));
}

TEST(GreedyNarrow1D, GrowNodeNeedsALeaf) {
    tProblem problem = separable<unsigned char>();
    auto view = problem.view<unsigned char>();
    const GreedyNarrow1D<unsigned char> grower({5, 0, 1.0f});
    auto root = grower.grow(*view);
    ASSERT_EQ(root->index(), 1u);
    // Asking growNode to grow a node that is already a split throws std::bad_variant_access, so
    // the node passed must be a leaf.
    EXPECT_THROW(grower.growNode(*root, 0), std::bad_variant_access);
}
