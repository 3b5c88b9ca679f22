// The search tree on hand-built trees: selection, back-propagation, exhaustion marks, unlinking.

#include "forests/mcts/MctsSearchTree.h"
#include "forests/mcts/MctsTreeGrower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using Node = koML::MctsNode<unsigned char>;
using Split = koML::MctsSplitNode<unsigned char>;
using Grower = koML::MctsTreeGrower<unsigned char>;

std::shared_ptr<Node> makeNode(std::uint64_t visits = 0, float mean = 0.0f) {
    auto node = std::make_shared<Node>();
    node->visitCount = visits;
    node->valueSum = mean * static_cast<float>(visits);
    node->meanValue = mean;
    return node;
}

// A split node under `parent` with two children of the given visits and means (the side statistics
// those of the children, as the search keeps them), linked both ways.
std::shared_ptr<Split> addSplit(const std::shared_ptr<Node>& parent, float value, std::uint64_t leftVisits = 1,
                                std::uint64_t rightVisits = 1, float leftMean = 0.0f, float rightMean = 0.0f) {
    auto split = std::make_shared<Split>();
    split->parent = parent;
    split->value = value;
    split->left = makeNode(leftVisits, leftMean);
    split->right = makeNode(rightVisits, rightMean);
    split->left->parent = split;
    split->left->isRight = 0;
    split->right->parent = split;
    split->right->isRight = 1;
    split->left->depth = split->right->depth = parent->depth + 1;
    split->leftWeight = split->rightWeight = 1.0f;
    split->leftVisitCount = leftVisits;
    split->leftValueSum = split->left->valueSum;
    split->rightVisitCount = rightVisits;
    split->rightValueSum = split->right->valueSum;
    parent->splits.push_back(split);
    return split;
}

// Every node and split node below the root, as weak pointers.
void collect(const std::shared_ptr<Node>& root, std::vector<std::weak_ptr<Node>>& nodes,
             std::vector<std::weak_ptr<Split>>& splits) {
    std::vector<std::shared_ptr<Node>> pending{root};
    while (!pending.empty()) {
        std::shared_ptr<Node> node = pending.back();
        pending.pop_back();
        nodes.push_back(node);
        for (const auto& split : node->splits) {
            splits.push_back(split);
            pending.push_back(split->left);
            pending.push_back(split->right);
        }
    }
}

// A root with two levels of split nodes below it: 13 nodes and 6 split nodes.
std::shared_ptr<Node> threeLevels() {
    auto root = makeNode(13);
    for (int i = 0; i < 2; ++i) {
        auto split = addSplit(root, 0.1f);
        for (const auto& child : {split->left, split->right}) addSplit(child, 0.2f);
    }
    return root;
}

TEST(MctsSelection, TheWorkedScoreAndTheSplitRule) {
    // 0.5 + 2 sqrt(ln 3 / 2), in float.
    EXPECT_FLOAT_EQ(Grower::confidenceScore(0.5f, 3, 2), 1.9823039f);

    // A node without split nodes is returned itself.
    auto lone = makeNode(1);
    EXPECT_EQ(Grower::select(lone), lone);

    auto root = makeNode(3);
    const koML::tMctsTreeRelease<unsigned char> releaseRoot(root); // cuts the test tree's cycles
    auto first = addSplit(root, 0.5f);
    auto best = addSplit(root, 0.6f);
    auto exhausted = addSplit(root, 5.0f);
    exhausted->exhausted = true;
    EXPECT_EQ(Grower::select(root), best->left); // the exhausted split is never chosen, whatever its value
    best->value = 0.5f;                          // equal scores: the first wins
    EXPECT_EQ(Grower::select(root), first->left);
    first->value = std::numeric_limits<float>::quiet_NaN(); // NaN never wins
    EXPECT_EQ(Grower::select(root), best->left);
    best->value = std::numeric_limits<float>::quiet_NaN(); // every live score NaN: the first live one
    EXPECT_EQ(Grower::select(root), first->left);
}

TEST(MctsSelection, TheChildRule) {
    auto root = makeNode(3);
    const koML::tMctsTreeRelease<unsigned char> releaseRoot(root); // cuts the test tree's cycles
    auto split = addSplit(root, 0.5f, 1, 1, 0.3f, 0.3f);
    EXPECT_EQ(Grower::select(root), split->left); // equal scores go left
    split->right->meanValue = 0.31f;
    EXPECT_EQ(Grower::select(root), split->right);
    split->right->meanValue = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Grower::select(root), split->left); // NaN goes left
    // An exhausted child leaves the other one, whatever the scores.
    split->right->meanValue = 9.0f;
    split->right->exhausted = true;
    EXPECT_EQ(Grower::select(root), split->left);
    split->right->exhausted = false;
    split->left->exhausted = true;
    split->right->meanValue = -9.0f;
    EXPECT_EQ(Grower::select(root), split->right);

    // The walk goes on below the chosen child.
    split->left->exhausted = false;
    split->left->meanValue = 1.0f;
    auto below = addSplit(split->left, 0.1f);
    EXPECT_EQ(Grower::select(root), below->left);
}

TEST(MctsBackpropagation, TheRootAloneAndTheCarriedValue) {
    auto root = makeNode(1, 0.5f);
    const koML::tMctsTreeRelease<unsigned char> releaseRoot(root); // cuts the test tree's cycles
    root->backpropagate(0.25f);
    EXPECT_EQ(root->visitCount, 2u);
    EXPECT_EQ(root->valueSum, 0.75f);
    EXPECT_EQ(root->meanValue, 0.375f);
    EXPECT_TRUE(root->splits.empty());

    // Left weight 3, right weight 1, right mean 0.4: the root receives 0.75 x + 0.1.
    auto top = makeNode(3, 0.0f);
    const koML::tMctsTreeRelease<unsigned char> releaseTop(top); // cuts the test tree's cycles
    auto split = addSplit(top, 0.0f, 1, 1, 0.2f, 0.4f);
    split->leftWeight = 3.0f;
    const float x = 0.8f;
    split->left->backpropagate(x);
    EXPECT_EQ(split->left->visitCount, 2u);
    EXPECT_FLOAT_EQ(split->left->meanValue, 0.5f);
    EXPECT_EQ(split->leftVisitCount, 2u);
    EXPECT_FLOAT_EQ(split->leftValueSum, 1.0f);
    EXPECT_EQ(split->rightVisitCount, 1u);
    EXPECT_FLOAT_EQ(split->value, 0.75f * 0.5f + 0.25f * 0.4f);
    EXPECT_EQ(top->visitCount, 4u);
    EXPECT_FLOAT_EQ(top->valueSum, 0.75f * x + 0.1f);

    // Counts keep counting past 2^24, where a float would stop.
    auto busy = makeNode(1u << 24);
    busy->backpropagate(1.0f);
    EXPECT_EQ(busy->visitCount, (1u << 24) + 1);
}

TEST(MctsExhaustion, MarksClimbWhileBothSidesAreExhausted) {
    auto root = makeNode(5);
    const koML::tMctsTreeRelease<unsigned char> releaseRoot(root); // cuts the test tree's cycles
    auto upper = addSplit(root, 0.0f);
    auto other = addSplit(root, 0.0f);
    auto lower = addSplit(upper->left, 0.0f);

    // A node without split nodes is marked; its live sibling stops the climb.
    lower->left->propagateExhausted();
    EXPECT_TRUE(lower->left->exhausted);
    EXPECT_FALSE(lower->exhausted);
    EXPECT_FALSE(upper->left->exhausted);

    // With the sibling exhausted too the split node and its node are marked, and the climb goes on
    // to the root, whose other split node is live.
    lower->right->exhausted = true;
    upper->right->exhausted = true;
    lower->left->propagateExhausted();
    EXPECT_TRUE(lower->exhausted);
    EXPECT_TRUE(upper->left->exhausted);
    EXPECT_TRUE(upper->exhausted);
    EXPECT_FALSE(root->exhausted);

    // A node with a live split node is not marked.
    root->propagateExhausted();
    EXPECT_FALSE(root->exhausted);
    other->exhausted = true;
    root->propagateExhausted();
    EXPECT_TRUE(root->exhausted);
}

TEST(MctsUnlink, FreesEveryNodeOnceTheRootIsReleased) {
    std::vector<std::weak_ptr<Node>> nodes;
    std::vector<std::weak_ptr<Split>> splits;
    {
        std::shared_ptr<Node> root = threeLevels();
        collect(root, nodes, splits);
        // Without unlinking, the cycles keep everything below the root alive.
        EXPECT_EQ(nodes.size(), 13u);
        EXPECT_EQ(splits.size(), 6u);
        root->unlink();
        EXPECT_TRUE(root->splits.empty());
    }
    for (const auto& node : nodes) EXPECT_TRUE(node.expired());
    for (const auto& split : splits) EXPECT_TRUE(split.expired());

    // The release guard unlinks on every way out, an exception included.
    nodes.clear();
    splits.clear();
    try {
        std::shared_ptr<Node> root = threeLevels();
        collect(root, nodes, splits);
        const koML::tMctsTreeRelease<unsigned char> release(root);
        throw std::runtime_error("growing ended early");
    } catch (const std::runtime_error&) {
    }
    for (const auto& node : nodes) EXPECT_TRUE(node.expired());
    for (const auto& split : splits) EXPECT_TRUE(split.expired());
}

} // namespace
