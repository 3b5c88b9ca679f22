// The search tree on hand-built trees: selection, back-propagation, exhaustion marks, pruning and
// the reuse of what it lets go, the conditions it stores, its release.

#include "forests/mcts/MctsSearchTree.h"
#include "forests/mcts/MctsTreeGrower.h"

#include "MctsTestSupport.h"

#include "growers/common/Problem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace greedyTest;

namespace {

using Tree = koML::MctsSearchTree<unsigned char>;
using Grower = koML::MctsTreeGrower<unsigned char>;
using koML::tMctsIndex;
using mctsTest::splitsOf;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// A split node under `node` whose children have the given visits and means, both sides of weight 1.
tMctsIndex addSplit(Tree& tree, tMctsIndex node, std::uint32_t leftVisits = 1, float leftMean = 0.0f,
                    std::uint32_t rightVisits = 1, float rightMean = 0.0f, float leftWeight = 1.0f) {
    const tMctsIndex s = tree.addSplit(node, 0, koML::makeThresholdCondition(koML::DataValue(0.5f)), 0.0f, leftWeight, 1.0f);
    tree.setStatistics(Tree::left(s), leftMean * static_cast<float>(leftVisits), leftVisits);
    tree.setStatistics(Tree::right(s), rightMean * static_cast<float>(rightVisits), rightVisits);
    return s;
}

// A split node of the given value: both children seen once with that mean.
tMctsIndex valuedSplit(Tree& tree, tMctsIndex node, float value) { return addSplit(tree, node, 1, value, 1, value); }

TEST(MctsSelection, TheWorkedScoreAndTheSplitRule) {
    // 0.5 + 2 sqrt(ln 3 / 2), in float.
    EXPECT_FLOAT_EQ(Grower::confidenceScore(0.5f, 3, 2), 1.9823039f);

    // A node without split nodes is returned itself.
    Tree lone(nullptr);
    EXPECT_EQ(Grower::select(lone, Tree::root), Tree::root);

    struct tCase {
        float first, best, exhaustedValue;
        int expected; // 0 the first split node, 1 the second
    };
    const tCase cases[] = {
        {0.5f, 0.6f, 5.0f, 1}, // the exhausted split node is never chosen, whatever its value
        {0.5f, 0.5f, 5.0f, 0}, // equal scores: the first wins
        {nan, 0.5f, 5.0f, 1},  // NaN never wins
        {nan, nan, 5.0f, 0},   // every live score NaN: the first live one
    };
    for (const tCase& c : cases) {
        Tree tree(nullptr);
        tree.setStatistics(Tree::root, 0.0f, 3);
        const tMctsIndex first = valuedSplit(tree, Tree::root, c.first);
        const tMctsIndex best = valuedSplit(tree, Tree::root, c.best);
        const tMctsIndex exhausted = valuedSplit(tree, Tree::root, c.exhaustedValue);
        tree.markExhausted(Tree::left(exhausted));
        tree.markExhausted(Tree::right(exhausted));
        EXPECT_TRUE(tree.splitExhausted(exhausted));
        EXPECT_EQ(Grower::select(tree, Tree::root), Tree::left(c.expected == 0 ? first : best)) << c.first << " " << c.best;
    }
}

TEST(MctsSelection, TheChildRule) {
    struct tCase {
        float leftMean, rightMean;
        bool leftExhausted, rightExhausted;
        bool right; // the right child is chosen
    };
    const tCase cases[] = {
        {0.3f, 0.3f, false, false, false}, // equal scores go left
        {0.3f, 0.31f, false, false, true},
        {0.3f, nan, false, false, false},  // NaN goes left
        {0.3f, 9.0f, false, true, false},  // an exhausted child leaves the other, whatever the scores
        {0.3f, -9.0f, true, false, true},
    };
    for (const tCase& c : cases) {
        Tree tree(nullptr);
        tree.setStatistics(Tree::root, 0.0f, 3);
        const tMctsIndex s = addSplit(tree, Tree::root, 1, c.leftMean, 1, c.rightMean);
        if (c.leftExhausted) tree.markExhausted(Tree::left(s));
        if (c.rightExhausted) tree.markExhausted(Tree::right(s));
        EXPECT_EQ(Grower::select(tree, Tree::root), c.right ? Tree::right(s) : Tree::left(s)) << c.rightMean;
    }

    // The walk goes on below the chosen child.
    Tree tree(nullptr);
    tree.setStatistics(Tree::root, 0.0f, 3);
    const tMctsIndex top = addSplit(tree, Tree::root, 1, 1.0f, 1, 0.0f);
    const tMctsIndex below = valuedSplit(tree, Tree::left(top), 0.1f);
    EXPECT_EQ(Grower::select(tree, Tree::root), Tree::left(below));
    EXPECT_EQ(tree.depth(Tree::left(below)), 2u);
    EXPECT_EQ(tree.pathTo(Tree::left(below)), (std::vector<tMctsIndex>{Tree::root, Tree::left(top), Tree::left(below)}));
}

TEST(MctsBackpropagation, TheRootAloneAndTheCarriedValue) {
    Tree lone(nullptr);
    lone.setStatistics(Tree::root, 0.5f, 1);
    lone.backpropagate(Tree::root, 0.25f);
    EXPECT_EQ(lone.visitCount(Tree::root), 2u);
    EXPECT_EQ(lone.valueSum(Tree::root), 0.75f);
    EXPECT_EQ(lone.meanValue(Tree::root), 0.375f);
    EXPECT_FALSE(lone.hasSplits(Tree::root));

    // Left weight 3, right weight 1, right mean 0.4: the root receives 0.75 x + 0.1.
    Tree tree(nullptr);
    tree.setStatistics(Tree::root, 0.0f, 3);
    const tMctsIndex s = addSplit(tree, Tree::root, 1, 0.2f, 1, 0.4f, 3.0f);
    const float x = 0.8f;
    tree.backpropagate(Tree::left(s), x);
    EXPECT_EQ(tree.visitCount(Tree::left(s)), 2u);
    EXPECT_FLOAT_EQ(tree.meanValue(Tree::left(s)), 0.5f);
    EXPECT_EQ(tree.visitCount(Tree::right(s)), 1u);
    EXPECT_FLOAT_EQ(tree.value(s), 0.75f * 0.5f + 0.25f * 0.4f);
    EXPECT_EQ(tree.visitCount(Tree::root), 4u);
    EXPECT_FLOAT_EQ(tree.valueSum(Tree::root), 0.75f * x + 0.1f);

    // Counts keep counting past 2^24, where a float would stop.
    Tree busy(nullptr);
    busy.setStatistics(Tree::root, 0.0f, 1u << 24);
    busy.backpropagate(Tree::root, 1.0f);
    EXPECT_EQ(busy.visitCount(Tree::root), (1u << 24) + 1);
}

TEST(MctsExhaustion, MarksClimbWhileBothSidesAreExhausted) {
    Tree tree(nullptr);
    tree.setStatistics(Tree::root, 0.0f, 5);
    const tMctsIndex upper = addSplit(tree, Tree::root);
    const tMctsIndex other = addSplit(tree, Tree::root);
    const tMctsIndex lower = addSplit(tree, Tree::left(upper));

    // A node without split nodes is marked; its live sibling stops the climb.
    EXPECT_EQ(tree.propagateExhausted(Tree::left(lower)), Tree::left(lower));
    EXPECT_TRUE(tree.exhausted(Tree::left(lower)));
    EXPECT_FALSE(tree.splitExhausted(lower));
    EXPECT_FALSE(tree.exhausted(Tree::left(upper)));

    // With the sibling exhausted too the split node and its node are marked, and the climb goes on
    // to the root, whose other split node is live.
    tree.markExhausted(Tree::right(lower));
    tree.markExhausted(Tree::right(upper));
    EXPECT_EQ(tree.propagateExhausted(Tree::left(lower)), Tree::left(upper));
    EXPECT_TRUE(tree.splitExhausted(lower));
    EXPECT_TRUE(tree.exhausted(Tree::left(upper)));
    EXPECT_TRUE(tree.splitExhausted(upper));
    EXPECT_FALSE(tree.exhausted(Tree::root));

    // A node with a live split node is not marked.
    EXPECT_EQ(tree.propagateExhausted(Tree::root), koML::noMctsIndex);
    EXPECT_FALSE(tree.exhausted(Tree::root));
    tree.markExhausted(Tree::left(other));
    tree.markExhausted(Tree::right(other));
    EXPECT_EQ(tree.propagateExhausted(Tree::root), Tree::root);
    EXPECT_TRUE(tree.exhausted(Tree::root));
}

TEST(MctsPruning, AnExhaustedNodeKeepsItsBestSplitAndTheRestIsReused) {
    Tree tree(nullptr);
    const tMctsIndex low = valuedSplit(tree, Tree::root, 0.2f);
    const tMctsIndex best = valuedSplit(tree, Tree::root, 0.7f);
    const tMctsIndex tie = valuedSplit(tree, Tree::root, 0.7f);
    // Two levels below the low split node: 1 + 2 split nodes let go with it.
    const tMctsIndex deep = valuedSplit(tree, Tree::left(low), 0.1f);
    const tMctsIndex deeper = valuedSplit(tree, Tree::right(deep), 0.1f);
    valuedSplit(tree, Tree::left(best), 0.3f);
    EXPECT_EQ(tree.liveSplitCount(), 6u);
    EXPECT_EQ(tree.bestSplit(Tree::root), best); // the first of equal values

    tree.prune(Tree::root);
    EXPECT_EQ(splitsOf(tree, Tree::root), std::vector<tMctsIndex>{best});
    EXPECT_EQ(splitsOf(tree, Tree::left(best)).size(), 1u); // below the kept split node nothing changes
    EXPECT_EQ(tree.liveSplitCount(), 2u);
    EXPECT_EQ(tree.madeSplitCount(), 6u);

    // The positions let go serve new split nodes, with fresh children, before the arrays grow.
    const std::size_t mapped = tree.mappedBytes();
    std::vector<tMctsIndex> reused;
    for (int i = 0; i < 4; ++i) reused.push_back(tree.addSplit(Tree::right(best), 1, koML::makeThresholdCondition(koML::DataValue(1.0)), 0.5f, 2.0f, 3.0f));
    EXPECT_EQ(splitsOf(tree, Tree::right(best)), reused); // listed in the order made
    std::vector<tMctsIndex> sorted = reused;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<tMctsIndex>{low, tie, deep, deeper}));
    for (const tMctsIndex s : reused) {
        EXPECT_EQ(tree.visitCount(Tree::left(s)), 0u);
        EXPECT_FALSE(tree.hasSplits(Tree::left(s)));
        EXPECT_FALSE(tree.exhausted(Tree::right(s)));
        EXPECT_EQ(tree.split(s).node, Tree::right(best));
        EXPECT_EQ(tree.depth(Tree::left(s)), 2u);
    }
    EXPECT_EQ(tree.mappedBytes(), mapped);
    EXPECT_EQ(tree.liveSplitCount(), 6u);

    tree.release();
    EXPECT_EQ(tree.mappedBytes(), 0u);
    EXPECT_TRUE(tree.heldRows.empty());
}

TEST(MctsSearchTree, ConditionsComeBackAsTheyWereStored) {
    std::vector<bool> small(5), large(130);
    small[1] = small[4] = true;
    for (std::size_t code = 0; code < large.size(); code += 3) large[code] = true;
    const koML::SplitCondition conditions[] = {
        koML::makeThresholdCondition(koML::DataValue(0.25f)),
        koML::makeThresholdCondition(koML::DataValue(-1e300)),
        koML::makeThresholdCondition(koML::DataValue(static_cast<unsigned short>(7))),
        koML::makeThresholdCondition(koML::DataValue(std::numeric_limits<float>::infinity())),
        koML::makeValueSetCondition(small),
        koML::makeValueSetCondition(std::vector<bool>(64, true)),
        koML::makeValueSetCondition(large),
        koML::makeValueSetCondition({}),
    };
    Tree tree(nullptr);
    std::vector<tMctsIndex> made;
    for (const koML::SplitCondition& condition : conditions) made.push_back(tree.addSplit(Tree::root, 3, condition, 0.5f, 1.0f, 2.0f));
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_TRUE(sameCondition(tree.condition(made[i]), conditions[i])) << i;
        EXPECT_EQ(tree.split(made[i]).featureIndex, 3u);
        EXPECT_EQ(tree.split(made[i]).score, 0.5f);
    }
    // A NaN threshold keeps its bits.
    const tMctsIndex nanSplit = tree.addSplit(Tree::root, 0, koML::makeThresholdCondition(koML::DataValue(nan)), 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE(std::isnan(std::get<float>(std::get<0>(tree.condition(nanSplit)))));

    // The words of a large set let go serve the next set of their size, cleared.
    Tree reuse(nullptr);
    const tMctsIndex kept = reuse.addSplit(Tree::root, 0, koML::makeValueSetCondition(large), 0.0f, 1.0f, 1.0f);
    reuse.setStatistics(Tree::left(kept), 1.0f, 1);
    reuse.setStatistics(Tree::right(kept), 1.0f, 1);
    const tMctsIndex dropped =
        reuse.addSplit(Tree::root, 0, koML::makeValueSetCondition(std::vector<bool>(130, true)), 0.0f, 1.0f, 1.0f);
    reuse.setStatistics(Tree::left(dropped), 0.0f, 1);
    reuse.setStatistics(Tree::right(dropped), 0.0f, 1);
    reuse.prune(Tree::root);
    const std::size_t mapped = reuse.mappedBytes();
    const tMctsIndex again = reuse.addSplit(Tree::left(kept), 0, koML::makeValueSetCondition(large), 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(again, dropped);
    EXPECT_TRUE(sameCondition(reuse.condition(again), koML::makeValueSetCondition(large)));
    EXPECT_TRUE(sameCondition(reuse.condition(kept), koML::makeValueSetCondition(large)));
    EXPECT_EQ(reuse.mappedBytes(), mapped);
}

} // namespace
