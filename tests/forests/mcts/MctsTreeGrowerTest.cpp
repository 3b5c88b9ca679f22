// The Monte-Carlo tree grower: rollouts, expansion, read-off, the search budget and the split dispatch.

#include "forests/mcts/MctsTreeGrower.h"

#include "MctsTestSupport.h"
#include "core/Random.h"
#include "growers/common/GreedySplitTables.h"
#include "growers/common/Problem.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

using namespace greedyTest;
using namespace mctsTest;

namespace {

using u8 = unsigned char;
using Tree = koML::MctsSearchTree<u8>;
using Grower = koML::MctsTreeGrower<u8>;
using koML::tMctsIndex;
using mctsTest::splitsOf;

// A grower with a recording finishing grower, which `finisher` then points to.
Grower makeGrower(koML::tTreeSettings settings, const RecordingGrower<u8>*& finisher) {
    auto recording = std::make_unique<RecordingGrower<u8>>();
    finisher = recording.get();
    return Grower(std::move(recording), settings);
}

// Eight rows, two classes, one float feature that separates them only in part.
tProblem mixed() {
    tProblem problem(8);
    problem.input<float>(numerical<float>("x", 0.0f, 7.0f), {0, 1, 2, 3, 4, 5, 6, 7});
    problem.output<u8>(2, {0, 0, 1, 0, 1, 1, 0, 1});
    return problem;
}

TEST(MctsTreeGrower, FirstExpansionOfTheRoot) {
    tProblem problem = mixed();
    auto view = problem.view<u8>();
    const RecordingGrower<u8>* finisher = nullptr;
    const Grower grower = makeGrower({5, 0, 1.0f}, finisher);
    koML::testing::seedThreadRandom(3);
    Tree tree(view->clone());
    tree.addValue(Tree::root, grower.rollout(tree, Tree::root, grower.rowsOf(tree, Tree::root), 0));
    const float own = tree.valueSum(Tree::root);
    EXPECT_FALSE(tree.exhausted(Tree::root));
    grower.expand(tree, Tree::root);

    ASSERT_EQ(splitsOf(tree, Tree::root).size(), 1u);
    const tMctsIndex s = tree.firstSplit(Tree::root);
    const float value = tree.value(s);
    EXPECT_EQ(tree.visitCount(Tree::root), 3u);
    EXPECT_EQ(tree.valueSum(Tree::root), (own + value) + value);
    // Each side rolled out once; the split's value mixes them by row weight.
    EXPECT_EQ(tree.visitCount(Tree::left(s)), 1u);
    EXPECT_EQ(tree.visitCount(Tree::right(s)), 1u);
    const koML::tMctsSplitRecord& split = tree.split(s);
    EXPECT_EQ(split.leftWeight + split.rightWeight, 8.0f);
    const float whole = split.leftWeight + split.rightWeight;
    EXPECT_EQ(value, (split.leftWeight / whole) * tree.meanValue(Tree::left(s)) +
                         (split.rightWeight / whole) * tree.meanValue(Tree::right(s)));
    EXPECT_EQ(tree.depth(Tree::left(s)), 1u);
    EXPECT_TRUE(Tree::isRight(Tree::right(s)));
    // Only the root holds rows; the children's are derived when needed, from the split's condition.
    ASSERT_EQ(tree.heldRows.size(), 1u);
    const koML::LabeledDataSet<u8>& right = grower.rowsOf(tree, Tree::right(s));
    EXPECT_EQ(right.total(), split.rightWeight);
    EXPECT_EQ(tree.heldRows.size(), 2u);
    EXPECT_TRUE(finisher->calls().empty());
}

TEST(MctsTreeGrower, RowsOfANodeComeFromItsPathAndTheHeldRowsStayBounded) {
    // Ten rows along x; a chain of right children that each cut off the lowest row: the node at
    // depth d holds rows d .. 9.
    const std::size_t n = 10;
    tProblem problem(n);
    problem.input<float>(numerical<float>("x", 0.0f, 9.0f), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    problem.output<u8>(2, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1});
    auto view = problem.view<u8>();
    const RecordingGrower<u8>* finisher = nullptr;
    const Grower grower = makeGrower({64, 0, 1.0f}, finisher);
    Tree tree(view->clone());
    std::vector<tMctsIndex> chain{Tree::root};
    tMctsIndex firstLeft = 0;
    for (std::size_t d = 1; d < n; ++d) {
        const tMctsIndex s = tree.addSplit(chain.back(), 0, koML::makeThresholdCondition(koML::DataValue(static_cast<float>(d))),
                                           0.0f, 1.0f, static_cast<float>(n - d));
        if (d == 1) firstLeft = Tree::left(s);
        chain.push_back(Tree::right(s));
    }
    for (std::size_t d = 0; d < n; ++d) {
        std::vector<std::uint64_t> expected;
        for (std::uint64_t r = d; r < n; ++r) expected.push_back(r);
        EXPECT_EQ(rowIndices(grower.rowsOf(tree, chain[d])), expected) << d;
    }
    // The deepest node's rows at once: besides the root's, the tree holds at most twice as many.
    EXPECT_EQ(rowIndices(grower.rowsOf(tree, chain.back())), std::vector<std::uint64_t>{9});
    std::size_t held = 0;
    for (std::size_t i = 1; i < tree.heldRows.size(); ++i) {
        held += tree.heldRows[i].rows->size();
        EXPECT_EQ(tree.heldRows[i].node, chain[tree.heldRows[i].depth]); // ancestors of each other
    }
    EXPECT_LE(held, 2 * n);
    EXPECT_LT(tree.heldRows.size(), n); // some on the way were let go
    // A node on another path: the held rows are the root's and its own.
    EXPECT_EQ(rowIndices(grower.rowsOf(tree, firstLeft)), std::vector<std::uint64_t>{0});
    EXPECT_EQ(tree.heldRows.size(), 2u);
}

TEST(MctsTreeGrower, AnExhaustedNodeKeepsOnlyTheSplitTheReadOffTakes) {
    // Three features: one useless, one that separates the classes, one that cuts off one row. At
    // maximum depth 1 every child is exhausted at once, and so is the root after its expansion.
    tProblem problem(4);
    problem.input<float>(numerical<float>("useless", 0.0f, 1.0f), {0, 1, 0, 1});
    problem.input<float>(numerical<float>("perfect", 0.0f, 1.0f), {0, 0, 1, 1});
    problem.input<float>(numerical<float>("corner", 0.0f, 1.0f), {0, 0, 0, 1});
    problem.output<u8>(2, {0, 0, 1, 1});
    const RecordingGrower<u8>* finisher = nullptr;
    const Grower grower = makeGrower({1, 0, 1.0f}, finisher);
    koML::testing::seedThreadRandom(7);
    Tree tree(problem.view<u8>());
    EXPECT_EQ(grower.search(tree, 10), 1u);
    EXPECT_TRUE(tree.exhausted(Tree::root));
    ASSERT_EQ(splitsOf(tree, Tree::root).size(), 1u);
    EXPECT_EQ(tree.split(tree.firstSplit(Tree::root)).featureIndex, 1u);
    EXPECT_EQ(tree.value(tree.firstSplit(Tree::root)), 1.0f);
    EXPECT_EQ(tree.madeSplitCount(), 3u);
    EXPECT_EQ(tree.liveSplitCount(), 1u);
    // Three split nodes were back-propagated.
    EXPECT_EQ(tree.visitCount(Tree::root), 7u);
    auto result = grower.extractTree(tree);
    EXPECT_EQ(splitOf(*result).featureIndex, 1u);
    EXPECT_TRUE(tree.heldRows.empty());
}

TEST(MctsTreeGrower, RolloutValues) {
    // Two pure sides of two classes: the rollout tree's leaves have entropy 0, so the value is
    // log2 2 = 1; a pure node is exhausted with value 1 - 0; with three classes log2 3.
    tProblem problem(4);
    problem.input<float>(numerical<float>("x", 0.0f, 1.0f), {0, 0, 1, 1});
    problem.output<u8>(2, {0, 0, 1, 1});
    auto view = problem.view<u8>();
    const RecordingGrower<u8>* finisher = nullptr;
    const Grower grower = makeGrower({5, 0, 1.0f}, finisher);
    Tree tree(nullptr);
    EXPECT_EQ(grower.rollout(tree, Tree::root, *view, 0), 1.0f);
    EXPECT_FALSE(tree.exhausted(Tree::root));
    EXPECT_EQ(tree.visitCount(Tree::root), 0u); // the rollout adds nothing itself

    tProblem three(3);
    three.input<float>(numerical<float>("x", 0.0f, 1.0f), {0, 0, 1});
    three.output<u8>(3, {2, 2, 2});
    Tree pure(nullptr);
    EXPECT_EQ(grower.rollout(pure, Tree::root, *three.view<u8>(), 0), static_cast<float>(std::log2(3.0)));
    EXPECT_TRUE(pure.exhausted(Tree::root));

    // Without growing room the value is log2 K minus the node's own entropy.
    Tree shallow(nullptr);
    EXPECT_EQ(grower.rollout(shallow, Tree::root, *view, 5), 0.0f);
    EXPECT_TRUE(shallow.exhausted(Tree::root));

    // A view of total weight 0 has class entropy 0.
    auto empty = problem.view<u8>({0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(Grower::classEntropy(*empty), 0.0f);
}

TEST(MctsTreeGrower, NodesThatCannotGrowBecomeOneLeafWithTheirRows) {
    tProblem problem = mixed();
    auto view = problem.view<u8>();
    tProblem single(3);
    single.input<float>(numerical<float>("x", 0.0f, 1.0f), {0.0f, 0.5f, 1.0f});
    single.output<u8>(2, {1, 1, 1});
    auto pure = single.view<u8>();
    struct tCase {
        const koML::LabeledDataSet<u8>* view;
        koML::tTreeSettings settings;
    };
    for (const tCase& c : {tCase{pure.get(), {5, 0, 1.0f}}, tCase{view.get(), {0, 0, 1.0f}},
                           tCase{view.get(), {5, 8, 1.0f}}}) {
        const RecordingGrower<u8>* finisher = nullptr;
        const Grower grower = makeGrower(c.settings, finisher);
        auto tree = grower.grow(*c.view);
        ASSERT_EQ(tree->index(), 2u);
        EXPECT_NE(&leafView(*tree), c.view);
        EXPECT_EQ(rowIndices(leafView(*tree)), rowIndices(*c.view));
        EXPECT_TRUE(finisher->calls().empty());
    }
    EXPECT_EQ(view->size(), 8u); // the view is only read
}

TEST(MctsTreeGrower, NoSampledFeatureLeavesTheRootToTheFinishingGrower) {
    tProblem problem = mixed();
    auto view = problem.view<u8>();
    const RecordingGrower<u8>* finisher = nullptr;
    const Grower grower = makeGrower({5, 0, 0.0f}, finisher);
    Tree tree(view->clone());
    EXPECT_EQ(grower.search(tree, 10), 1u);
    EXPECT_TRUE(tree.exhausted(Tree::root));
    EXPECT_FALSE(tree.hasSplits(Tree::root));
    auto result = grower.extractTree(tree);
    EXPECT_EQ(finisher->calls(), std::vector<std::size_t>{8});
    EXPECT_EQ(rowIndices(leafView(*result)), rowIndices(*view));

    // A void feature gives no candidate either, and no message.
    tProblem voidOnly(4);
    voidOnly.voidInput("nothing");
    voidOnly.output<u8>(2, {0, 1, 0, 1});
    const Grower all = makeGrower({5, 0, 1.0f}, finisher);
    EXPECT_EQ(all.grow(*voidOnly.view<u8>())->index(), 2u);
    EXPECT_EQ(finisher->calls(), std::vector<std::size_t>{4});
}

// Two features over four rows: a = 0 1 0 1, b = 0 0 1 1.
tProblem twoFeatures() {
    tProblem problem(4);
    problem.input<float>(numerical<float>("a", 0.0f, 1.0f), {0, 1, 0, 1});
    problem.input<float>(numerical<float>("b", 0.0f, 1.0f), {0, 0, 1, 1});
    problem.output<u8>(2, {0, 1, 1, 0});
    return problem;
}

// A split node of the root at 0.5 on `feature` whose value is `value` (both sides seen once with
// that mean); its children are exhausted when `exhausted`.
tMctsIndex handSplit(Tree& tree, std::uint64_t feature, float value, bool exhausted = true) {
    const tMctsIndex s = tree.addSplit(Tree::root, feature, koML::makeThresholdCondition(koML::DataValue(0.5f)), 0.25f, 2.0f, 2.0f);
    for (const tMctsIndex child : {Tree::left(s), Tree::right(s)}) {
        tree.setStatistics(child, value, 1);
        if (exhausted) tree.markExhausted(child);
    }
    return s;
}

TEST(MctsTreeGrower, ReadOffTakesTheFirstHighestValue) {
    tProblem problem = twoFeatures();
    auto view = problem.view<u8>();
    struct tCase {
        float firstValue;
        bool firstExhausted;
        float secondValue;
        std::uint64_t expectedFeature;
    };
    const tCase cases[] = {
        {0.4f, true, 0.3f, 0},  // exhausted split nodes take part like any other
        {0.4f, false, 0.4f, 0}, // equal values: the first made
        {0.4f, false, 0.5f, 1},
    };
    for (const tCase& c : cases) {
        const RecordingGrower<u8>* finisher = nullptr;
        const Grower grower = makeGrower({1, 0, 1.0f}, finisher);
        Tree tree(view->clone());
        handSplit(tree, 0, c.firstValue, c.firstExhausted);
        handSplit(tree, 1, c.secondValue);
        auto result = grower.extractTree(tree);
        ASSERT_EQ(result->index(), 1u);
        const auto& split = splitOf(*result);
        EXPECT_EQ(split.featureIndex, c.expectedFeature);
        EXPECT_EQ(split.score, 0.25f);
        EXPECT_TRUE(sameCondition(split.condition, koML::makeThresholdCondition(koML::DataValue(0.5f))));
        // Values below the threshold go to the first child; the sides are leaves at the maximum depth.
        const std::vector<std::uint64_t> low = c.expectedFeature == 0 ? std::vector<std::uint64_t>{0, 2}
                                                                       : std::vector<std::uint64_t>{0, 1};
        EXPECT_EQ(rowIndices(leafView(*split.first)), low);
        EXPECT_EQ(leafView(*split.second).size(), 2u);
        EXPECT_TRUE(finisher->calls().empty());
    }

    // A side that can still grow is finished by the finishing grower from its own rows.
    const RecordingGrower<u8>* finisher = nullptr;
    const Grower deep = makeGrower({5, 0, 1.0f}, finisher);
    Tree tree(view->clone());
    handSplit(tree, 0, 0.1f);
    deep.extractTree(tree);
    EXPECT_EQ(finisher->calls(), (std::vector<std::size_t>{2, 2})); // the right side first
}

TEST(MctsTreeGrower, TheSearchStopsAtItsBudget) {
    // 64 rows of alternating classes along one feature: far more candidate nodes than the budget.
    const std::size_t n = 64;
    tProblem problem(n);
    std::vector<float> x(n);
    std::vector<u8> labels(n);
    for (std::size_t r = 0; r < n; ++r) {
        x[r] = static_cast<float>(r);
        labels[r] = r % 2;
    }
    problem.input<float>(numerical<float>("x", 0.0f, 63.0f), x);
    problem.output<u8>(2, labels);
    const RecordingGrower<u8>* finisher = nullptr;
    const Grower grower = makeGrower({64, 0, 1.0f}, finisher);
    Tree tree(problem.view<u8>());
    EXPECT_EQ(grower.search(tree, 7), 7u);
    EXPECT_FALSE(tree.exhausted(Tree::root));
    // The root's own rollout, and two visits for every split node made below it.
    EXPECT_EQ(tree.visitCount(Tree::root), 1 + 2 * tree.madeSplitCount());
    EXPECT_EQ(Grower::expansionBudget, 100000u);
}

TEST(MctsTreeGrower, SearchesMakeNoMoreSplitNodesThanTheirBound) {
    // Searches that end by exhaustion: at maximum depth 2 only the root and its 2m children are
    // expanded ((1 + 2m) m split nodes), with 6 rows and a desired leaf size of 3 no node below
    // depth 3 is, and a feature proportion of 0 samples no feature.
    std::mt19937 random(4);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    struct tCase {
        std::size_t rows, features;
        koML::tTreeSettings settings;
        std::uint64_t bound;
    };
    const tCase cases[] = {
        {40, 30, {2, 1, 1.0f}, (1 + 2 * 30) * 30},
        {6, 2, {64, 3, 1.0f}, (1 + 4 + 16) * 2},
        {40, 30, {64, 1, 0.0f}, 0},
    };
    for (const tCase& c : cases) {
        tProblem problem(c.rows);
        for (std::size_t f = 0; f < c.features; ++f) {
            std::vector<float> x(c.rows);
            for (float& v : x) v = uniform(random);
            problem.input<float>(numerical<float>("x" + std::to_string(f), 0.0f, 1.0f), x);
        }
        std::vector<u8> labels(c.rows);
        for (std::size_t r = 0; r < c.rows; ++r) labels[r] = r % 2;
        problem.output<u8>(2, labels);
        const RecordingGrower<u8>* finisher = nullptr;
        const Grower grower = makeGrower(c.settings, finisher);
        EXPECT_EQ(grower.splitNodeBound(c.features, c.rows), c.bound);
        for (std::uint64_t seed = 1; seed <= 3; ++seed) {
            koML::testing::seedThreadRandom(seed);
            Tree tree(problem.view<u8>());
            grower.search(tree, Grower::expansionBudget);
            EXPECT_TRUE(tree.exhausted(Tree::root));
            EXPECT_LE(tree.madeSplitCount(), c.bound) << c.rows << " " << seed;
        }
    }
    // Deep searches: the budget times the sampled features.
    const RecordingGrower<u8>* finisher = nullptr;
    EXPECT_EQ(makeGrower({64, 1, 0.5f}, finisher).splitNodeBound(16, 20000), Grower::expansionBudget * 8);
}

TEST(MctsTreeGrower, SplitDispatchByDataTypeAndOrder) {
    struct tCase {
        std::function<void(tProblem&)> addFeature;
        const char* message;      // nullptr: the tree grows
        std::size_t conditionKind; // of the splits: 0 threshold, 1 value set
    };
    const tCase cases[] = {
        {[](tProblem& p) { p.input<u8>(numerical<u8>("n", 0, 9), {0, 1, 2, 3}); },
         "RdOrdSplitter, unsupported data type: 2", 0},
        {[](tProblem& p) { p.input<long long>(numerical<long long>("n", -9, 9), {0, 1, 2, 3}); },
         "RdOrdSplitter, unsupported data type: 9", 0},
        {[](tProblem& p) { p.input<bool>(nominal<bool>("b", 2, true), {false, true, false, true}); },
         "RdOrdSplitter, unsupported data type: 1", 0},
        {[](tProblem& p) { p.input<bool>(nominal<bool>("b", 2), {false, true, false, true}); }, nullptr, 1},
        {[](tProblem& p) { p.input<unsigned int>(nominal<unsigned int>("c", 3), {0, 1, 2, 1}); }, nullptr, 1},
        {[](tProblem& p) { p.input<double>(numerical<double>("d", 0.0, 1.0), {0.0, 1.0, 0.0, 1.0}); }, nullptr, 0},
    };
    for (const tCase& c : cases) {
        tProblem problem(4);
        c.addFeature(problem);
        problem.output<u8>(2, {0, 1, 0, 1});
        auto view = problem.view<u8>();
        const RecordingGrower<u8>* finisher = nullptr;
        const Grower grower = makeGrower({4, 0, 1.0f}, finisher);
        if (c.message != nullptr) {
            EXPECT_EXIT_MESSAGE(grower.candidateSplit({view.get(), 0}), c.message);
            // Growing meets the feature first in the root's rollout, whose greedy searches end the
            // program with their own message; the search tree made so far is freed on the way out
            // (the sanitizer build checks it).
            std::string rollout = c.message;
            rollout.replace(0, std::string("RdOrdSplitter").size(), "OrderedSplitter1D");
            EXPECT_EXIT_MESSAGE(grower.grow(*view), rollout);
            continue;
        }
        for (std::uint64_t seed = 1; seed <= 5; ++seed) {
            koML::testing::seedThreadRandom(seed);
            auto tree = grower.grow(*view);
            std::vector<std::uint64_t> rows;
            for (const koML::tWeightedIndex& row : leafRows(*tree)) rows.push_back(row.row);
            std::sort(rows.begin(), rows.end());
            EXPECT_EQ(rows, (std::vector<std::uint64_t>{0, 1, 2, 3}));
            if (tree->index() == 1) {
                EXPECT_EQ(splitOf(*tree).condition.index(), c.conditionKind);
            }
        }
    }
}

// A finishing grower that fails: the read-off, which runs on the whole search tree, ends early.
class FailingGrower : public koML::PartitionTreeGrower<u8> {
public:
    std::unique_ptr<koML::tPartitionNode<u8>> grow(const koML::LabeledDataSet<u8>&) const override {
        throw std::runtime_error("finishing failed");
    }
};

TEST(MctsTreeGrower, AFailureAfterTheSearchFreesTheSearchTree) {
    // A two-valued nominal feature that leaves both sides mixed: below the first split no candidate
    // is found, so the read-off hands the sides (or the root) to the finishing grower.
    tProblem problem(6);
    problem.input<bool>(nominal<bool>("b", 2), {false, false, true, true, false, true});
    problem.output<u8>(2, {0, 1, 0, 1, 1, 0});
    auto view = problem.view<u8>();
    const Grower grower(std::make_unique<FailingGrower>(), {5, 0, 1.0f});
    // Every node and split node is freed on the way out (the sanitizer build checks it).
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        koML::testing::seedThreadRandom(seed);
        EXPECT_THROW(grower.grow(*view), std::runtime_error);
    }
}

TEST(MctsTreeGrower, OwnsItsFinishingGrowerAndARolloutGrowerOfDepthTwo) {
    for (const std::uint64_t maxDepth : {0ull, 1ull, 64ull}) {
        auto finishing = std::make_unique<RecordingGrower<u8>>();
        const auto* held = finishing.get();
        std::unique_ptr<koML::PartitionTreeGrower<u8>> argument = std::move(finishing);
        const Grower grower(std::move(argument), {maxDepth, 3, 0.25f});
        EXPECT_EQ(argument, nullptr);
        EXPECT_EQ(grower.finishingGrower.get(), held);
        EXPECT_EQ(grower.settings.maxDepth, maxDepth);
        EXPECT_EQ(grower.rolloutGrower->settings.maxDepth, 2u);
        EXPECT_EQ(grower.rolloutGrower->settings.desiredLeafSize, 3u);
        EXPECT_EQ(grower.rolloutGrower->settings.featureProportion, 0.25f);
    }
}

// Random problems of every kind of feature the random searches serve: each row of the view
// reaches exactly one leaf, with its weight, and every leaf's class weights are its rows' sums.
TEST(MctsTreeGrower, RowsReachExactlyOneLeaf) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    for (int round = 0; round < 12; ++round) {
        const std::size_t n = 10 + random() % 40;
        const std::size_t classes = 2 + random() % 3;
        tProblem problem(n);
        std::vector<float> f(n), weights(n);
        std::vector<double> d(n);
        std::vector<unsigned short> codes(n);
        std::vector<u8> labels(n);
        for (std::size_t r = 0; r < n; ++r) {
            labels[r] = static_cast<u8>(random() % classes);
            f[r] = uniform(random) < 0.05f ? std::numeric_limits<float>::quiet_NaN() : uniform(random);
            d[r] = std::round(4.0 * uniform(random));
            codes[r] = static_cast<unsigned short>(random() % 6);
            weights[r] = uniform(random) < 0.1f ? 0.0f : 2.0f * uniform(random);
        }
        problem.input<float>(numerical<float>("f", 0.0f, 1.0f), f);
        problem.voidInput("nothing");
        problem.input<double>(numerical<double>("d", 0.0, 4.0), d);
        problem.input<unsigned short>(nominal<unsigned short>("codes", 6), codes);
        problem.output<u8>(classes, labels);
        auto view = problem.view<u8>(weights);
        const RecordingGrower<u8>* finisher = nullptr;
        const Grower grower = makeGrower({1 + random() % 4, random() % 3, 0.5f}, finisher);
        auto tree = grower.grow(*view);

        std::vector<std::pair<std::uint64_t, float>> reached;
        for (const koML::tWeightedIndex& row : leafRows(*tree)) reached.emplace_back(row.row, row.weight);
        std::sort(reached.begin(), reached.end());
        std::vector<std::pair<std::uint64_t, float>> expected;
        for (std::size_t r = 0; r < n; ++r) expected.emplace_back(r, weights[r]);
        EXPECT_EQ(reached, expected) << round;

        std::vector<const koML::tPartitionNode<u8>*> pending{tree.get()};
        while (!pending.empty()) {
            const auto* node = pending.back();
            pending.pop_back();
            if (node->index() == 1) {
                pending.push_back(splitOf(*node).first.get());
                pending.push_back(splitOf(*node).second.get());
                continue;
            }
            const koML::LabeledDataSet<u8>& leaf = leafView(*node);
            std::vector<double> sums(classes, 0.0);
            for (const koML::tWeightedIndex& row : leaf.rows()) sums[labels[row.row]] += row.weight;
            for (std::size_t c = 0; c < classes; ++c) EXPECT_FLOAT_EQ(leaf.classWeight(c), sums[c]) << round;
        }
    }
}

} // namespace

// Checks a refined tree below `node` (at `depth`, holding `rows`): every split stores H minus its
// candidate's score, the weighted class entropy of its two sides, and every leaf is one that cannot
// grow under maximum depth 3 and desired leaf size 1 (the only feature of the test offers a cut at
// every node with two distinct values, for the seeds used).
void checkRefined(const koML::tPartitionNode<u8>& node, const koML::LabeledDataSet<u8>& rows, std::uint64_t depth) {
    if (node.index() == 2) {
        EXPECT_TRUE(depth >= 3 || rows.size() <= 1 || Grower::classEntropy(rows) == 0.0f) << depth;
        return;
    }
    EXPECT_LT(depth, 3u); // no split at the maximum depth
    const auto& split = splitOf(node);
    const auto sides = koML::tGreedySplitTables<u8>::partition[rows.data->inputs[split.featureIndex]->attributeData().dataType](
        {&rows, split.featureIndex, split.condition, split.score});
    const auto& first = leafView(*sides->first);
    const auto& second = leafView(*sides->second);
    const float sideEntropy =
        (first.total() * Grower::classEntropy(first) + second.total() * Grower::classEntropy(second)) / rows.total();
    EXPECT_NEAR(split.score, Grower::classEntropy(rows) - sideEntropy, 1e-6f);
    checkRefined(*split.first, first, depth + 1);
    checkRefined(*split.second, second, depth + 1);
}

TEST(MctsTreeGrower, RefineGreedySplitsALeafWhileItCanGrow) {
    // Twelve rows, two classes that a threshold on x separates only in part.
    tProblem problem(12);
    problem.input<float>(numerical<float>("x", 0.0f, 11.0f), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    problem.output<u8>(2, {0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1});
    auto view = problem.view<u8>();
    const RecordingGrower<u8>* finisher = nullptr;
    const Grower grower = makeGrower({3, 1, 1.0f}, finisher);
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        koML::testing::seedThreadRandom(seed);
        auto tree = koML::makePartitionLeaf(view->clone());
        grower.refineGreedy(*tree, 1);
        ASSERT_EQ(tree->index(), 1u) << seed;
        checkRefined(*tree, *view, 1);
        std::vector<std::uint64_t> rows;
        for (const koML::tWeightedIndex& row : leafRows(*tree)) rows.push_back(row.row);
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, rowIndices(*view));
    }
    EXPECT_TRUE(finisher->calls().empty());

    // Leaves that cannot grow, or get no candidate, stay as they are.
    tProblem pure(3);
    pure.input<float>(numerical<float>("x", 0.0f, 1.0f), {0.0f, 0.5f, 1.0f});
    pure.output<u8>(2, {1, 1, 1});
    auto pureView = pure.view<u8>();
    struct tCase {
        const koML::LabeledDataSet<u8>* view;
        koML::tTreeSettings settings;
        std::uint64_t depth;
    };
    for (const tCase& c : {tCase{view.get(), {3, 1, 1.0f}, 3}, tCase{view.get(), {3, 12, 1.0f}, 0},
                           tCase{pureView.get(), {3, 0, 1.0f}, 0}, tCase{view.get(), {3, 1, 0.0f}, 0}}) {
        const Grower unchanged = makeGrower(c.settings, finisher);
        auto leaf = koML::makePartitionLeaf(c.view->clone());
        const koML::LabeledDataSet<u8>* before = &leafView(*leaf);
        unchanged.refineGreedy(*leaf, c.depth);
        ASSERT_EQ(leaf->index(), 2u);
        EXPECT_EQ(&leafView(*leaf), before);
    }
}
