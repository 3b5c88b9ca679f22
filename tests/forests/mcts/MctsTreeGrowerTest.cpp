// The Monte-Carlo tree grower: rollouts, expansion, read-off, the search budget and the split dispatch.

#include "forests/mcts/MctsTreeGrower.h"

#include "MctsTestSupport.h"
#include "core/Random.h"
#include "growers/greedy/GreedySplitTables.h"
#include "growers/greedy/Problem.h"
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
using Node = koML::MctsNode<u8>;
using Split = koML::MctsSplitNode<u8>;
using Grower = koML::MctsTreeGrower<u8>;

// A grower with a recording finishing grower, which `finisher` then points to.
Grower makeGrower(koML::tTreeSettings settings, const RecordingGrower<u8>*& finisher) {
    auto recording = std::make_unique<RecordingGrower<u8>>();
    finisher = recording.get();
    return Grower(std::move(recording), settings);
}

std::shared_ptr<Node> rootOf(const koML::LabeledDataSet<u8>& view) {
    auto root = std::make_shared<Node>();
    root->rows = view.clone();
    return root;
}

std::size_t countSplitNodes(const Node& root) {
    std::size_t count = 0;
    std::vector<const Node*> pending{&root};
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        for (const auto& split : node->splits) {
            ++count;
            pending.push_back(split->left.get());
            pending.push_back(split->right.get());
        }
    }
    return count;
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
    auto root = rootOf(*view);
    const koML::tMctsTreeRelease<u8> release(root);
    root->addValue(grower.rollout(*root));
    const float own = root->valueSum;
    EXPECT_FALSE(root->exhausted);
    grower.expand(root);

    ASSERT_EQ(root->splits.size(), 1u);
    const Split& split = *root->splits[0];
    EXPECT_EQ(root->visitCount, 3u);
    EXPECT_EQ(root->valueSum, (own + split.value) + split.value);
    // Each side rolled out once; the split's value mixes them by row weight.
    EXPECT_EQ(split.leftVisitCount, 1u);
    EXPECT_EQ(split.rightVisitCount, 1u);
    EXPECT_EQ(split.leftValueSum, split.left->valueSum);
    EXPECT_EQ(split.leftWeight + split.rightWeight, 8.0f);
    const float whole = split.leftWeight + split.rightWeight;
    EXPECT_EQ(split.value, (split.leftWeight / whole) * split.left->meanValue +
                               (split.rightWeight / whole) * split.right->meanValue);
    EXPECT_EQ(split.left->depth, 1u);
    EXPECT_EQ(split.right->isRight, 1);
    // The root keeps its rows; the children keep none (they are derived when needed).
    EXPECT_NE(root->rows, nullptr);
    EXPECT_EQ(split.left->rows, nullptr);
    EXPECT_EQ(split.right->rows, nullptr);
    EXPECT_TRUE(finisher->calls().empty());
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
    auto root = rootOf(*problem.view<u8>());
    const koML::tMctsTreeRelease<u8> release(root);
    EXPECT_EQ(grower.search(root, 10), 1u);
    EXPECT_TRUE(root->exhausted);
    ASSERT_EQ(root->splits.size(), 1u);
    EXPECT_EQ(root->splits[0]->featureIndex, 1u);
    EXPECT_EQ(root->splits[0]->value, 1.0f);
    // Three split nodes were back-propagated.
    EXPECT_EQ(root->visitCount, 7u);
    auto tree = grower.extractTree(root);
    EXPECT_EQ(splitOf(*tree).featureIndex, 1u);
}

TEST(MctsTreeGrower, RolloutValues) {
    // Two pure sides of two classes: the rollout tree's leaves have entropy 0, so the value is
    // log2 2 = 1; a pure node is exhausted with value 1 - 0; with three classes log2 3.
    tProblem problem(4);
    problem.input<float>(numerical<float>("x", 0.0f, 1.0f), {0, 0, 1, 1});
    problem.output<u8>(2, {0, 0, 1, 1});
    const RecordingGrower<u8>* finisher = nullptr;
    const Grower grower = makeGrower({5, 0, 1.0f}, finisher);
    auto root = rootOf(*problem.view<u8>());
    EXPECT_EQ(grower.rollout(*root), 1.0f);
    EXPECT_FALSE(root->exhausted);
    EXPECT_EQ(root->visitCount, 0u); // the rollout adds nothing itself

    tProblem three(3);
    three.input<float>(numerical<float>("x", 0.0f, 1.0f), {0, 0, 1});
    three.output<u8>(3, {2, 2, 2});
    auto pure = rootOf(*three.view<u8>());
    EXPECT_EQ(grower.rollout(*pure), static_cast<float>(std::log2(3.0)));
    EXPECT_TRUE(pure->exhausted);

    // Without growing room the value is log2 K minus the node's own entropy.
    const Grower flat = makeGrower({0, 0, 1.0f}, finisher);
    auto shallow = rootOf(*problem.view<u8>());
    EXPECT_EQ(flat.rollout(*shallow), 0.0f);
    EXPECT_TRUE(shallow->exhausted);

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
    auto root = rootOf(*view);
    const koML::tMctsTreeRelease<u8> release(root);
    EXPECT_EQ(grower.search(root, 10), 1u);
    EXPECT_TRUE(root->exhausted);
    EXPECT_TRUE(root->splits.empty());
    auto tree = grower.extractTree(root);
    EXPECT_EQ(finisher->calls(), std::vector<std::size_t>{8});
    EXPECT_EQ(rowIndices(leafView(*tree)), rowIndices(*view));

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

std::shared_ptr<Split> handSplit(const std::shared_ptr<Node>& node, std::uint64_t feature, float value) {
    auto split = std::make_shared<Split>();
    split->parent = node;
    split->featureIndex = feature;
    split->condition = koML::makeThresholdCondition(koML::DataValue(0.5f));
    split->score = 0.25f;
    split->value = value;
    split->left = std::make_shared<Node>();
    split->right = std::make_shared<Node>();
    for (const auto& child : {split->left, split->right}) {
        child->parent = split;
        child->depth = 1;
        child->exhausted = true;
    }
    split->right->isRight = 1;
    split->left->isRight = 0;
    node->splits.push_back(split);
    return split;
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
        auto root = rootOf(*view);
        const koML::tMctsTreeRelease<u8> release(root);
        handSplit(root, 0, c.firstValue)->exhausted = c.firstExhausted;
        handSplit(root, 1, c.secondValue);
        auto tree = grower.extractTree(root);
        ASSERT_EQ(tree->index(), 1u);
        const auto& split = splitOf(*tree);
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
    auto root = rootOf(*view);
    const koML::tMctsTreeRelease<u8> release(root);
    handSplit(root, 0, 0.1f);
    deep.extractTree(root);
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
    auto root = rootOf(*problem.view<u8>());
    const koML::tMctsTreeRelease<u8> release(root);
    EXPECT_EQ(grower.search(root, 7), 7u);
    EXPECT_FALSE(root->exhausted);
    // The root's own rollout, and two visits for every split node made below it.
    EXPECT_EQ(root->visitCount, 1 + 2 * countSplitNodes(*root));
    EXPECT_EQ(Grower::expansionBudget, 100000u);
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
