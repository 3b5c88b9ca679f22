/*
 * Tests that pruning a flat tree of branches no instance can reach, done alone or during a graft,
 * leaves every prediction unchanged. Threshold splits send values at or above the threshold to
 * their second child and value-set splits send codes in the set there, so a split nested under
 * another on the same feature can have a child no value reaches, and such a split gives way to its
 * other child. Hand-built cases fix the exact pruned tree. Random trees from tTreeMaker check that
 * each probe instance reaches the same leaf as before and that every remaining leaf is reached. A
 * last test checks that grafting with pruning equals pruning the whole grafted tree.
 */
#include "EaTestSupport.h"
#include "classifiers/Classifier.h"
#include "forests/evolutionary/UnreachableBranches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace eaTest;
using koML::DataValue;
using koML::tClassificationNode;
using Node = std::unique_ptr<tClassificationNode>;
namespace ea = koML::ea;

using eaTest::inf;
using eaTest::nan;

// A leaf of one class whose weight is `id`, so its token and the weight reachedLeaf returns both
// name the leaf.
Node leaf(float id) {
    koML::tClassificationLeaf leaf;
    leaf.classCount = 1;
    leaf.classWeights = std::make_unique<float[]>(1);
    leaf.classWeights[0] = id;
    return std::make_unique<tClassificationNode>(std::in_place_index<2>, std::move(leaf));
}
// The split weight is always 0, so tokens differ only by feature, condition and children.
Node splitOn(std::uint64_t feature, koML::SplitCondition condition, Node first, Node second) {
    return std::make_unique<tClassificationNode>(std::make_unique<koML::tClassificationSplit>(
        feature, std::move(condition), 0.0f, std::move(first), std::move(second)));
}
// A threshold split (values at or above go second) and a value-set split (codes in the set go second).
Node at(std::uint64_t feature, DataValue threshold, Node first, Node second) {
    return splitOn(feature, koML::makeThresholdCondition(threshold), std::move(first), std::move(second));
}
Node in(std::uint64_t feature, std::vector<bool> set, Node first, Node second) {
    return splitOn(feature, koML::makeValueSetCondition(std::move(set)), std::move(first), std::move(second));
}

// Inputs: f0 f32, f1 nominal of 4 values, f2 u8, f3 void.
struct tFourFeatures {
    // f2 is a u8, whose lowest value is 0, and f3 is void.
    tFourFeatures() : problem(1) {
        problem.input<float>(greedyTest::numerical<float>("x", 0.0f, 10.0f), {0.0f});
        problem.input<unsigned char>(greedyTest::nominal<unsigned char>("n", 4), {0});
        problem.input<unsigned char>(greedyTest::numerical<unsigned char>("u", 0, 200), {0});
        problem.voidInput("v");
        problem.output<unsigned char>(2, {0});
    }
    greedyTest::tProblem problem;
};

TEST(UnreachableBranches, SplitsThatLeaveOneChildNoValueGiveWayToTheOther) {
    const tFourFeatures four;
    const auto table = koML::makeFeatureTable(four.problem.io);
    const DataValue five(5.0f), seven(7.0f), three(3.0f), eight(8.0f);
    struct tCase {
        const char* name;
        Node tree;
        Node expected;
    };
    std::vector<tCase> cases;
    // Under x < 5 the inner test x >= 7 never holds, so the inner split gives way to its first
    // leaf.
    cases.push_back({"a higher threshold below a lower one", at(0, five, at(0, seven, leaf(1), leaf(2)), leaf(3)),
                     at(0, five, leaf(1), leaf(3))});
    // Under x >= 5 the inner x >= 3 always holds, which leaves leaf 3.
    cases.push_back({"a lower threshold above a higher one", at(0, five, leaf(1), at(0, three, leaf(2), leaf(3))),
                     at(0, five, leaf(1), leaf(3))});
    cases.push_back({"the same threshold twice", at(0, five, leaf(1), at(0, five, leaf(2), leaf(3))),
                     at(0, five, leaf(1), leaf(3))});
    // x < 5 makes x < 7 and x < 8 both certain, so the nested splits collapse in turn to leaf 1.
    cases.push_back({"splits give way one after another",
                     at(0, five, at(0, seven, at(0, eight, leaf(1), leaf(2)), leaf(3)), leaf(4)),
                     at(0, five, leaf(1), leaf(4))});
    cases.push_back({"a range between two thresholds stays", at(0, three, leaf(1), at(0, seven, leaf(2), leaf(3))),
                     at(0, three, leaf(1), at(0, seven, leaf(2), leaf(3)))});
    cases.push_back({"a NaN threshold sends every value second", at(0, DataValue(nan), leaf(1), leaf(2)), leaf(2)});
    cases.push_back({"nothing lies below minus infinity", at(0, DataValue(-inf), leaf(1), leaf(2)), leaf(2)});
    // Finite values stay below infinity while infinity and NaN go second, so both children remain
    // reachable.
    cases.push_back({"infinity and NaN lie at or above infinity", at(0, DataValue(inf), leaf(1), leaf(2)),
                     at(0, DataValue(inf), leaf(1), leaf(2))});
    // Only codes 0 and 1 reach the outer second child, and the inner set sends only 2 and 3
    // second, so its second leaf is dropped.
    cases.push_back({"disjoint value sets",
                     in(1, {true, true, false, false}, leaf(1), in(1, {false, false, true, true}, leaf(2), leaf(3))),
                     in(1, {true, true, false, false}, leaf(1), leaf(2))});
    cases.push_back({"an empty set", in(1, {false, false, false, false}, leaf(1), leaf(2)), leaf(1)});
    cases.push_back({"a full set", in(1, {true, true, true, true}, leaf(1), leaf(2)), leaf(2)});
    cases.push_back({"different features do not meet", at(0, five, in(1, {true, false, false, false}, leaf(1), leaf(2)), leaf(3)),
                     at(0, five, in(1, {true, false, false, false}, leaf(1), leaf(2)), leaf(3))});
    // No u8 lies below 0, so every value goes second and the split becomes leaf 2.
    cases.push_back({"nothing lies below an integer type's lowest value", at(2, DataValue((unsigned char)0), leaf(1), leaf(2)),
                     leaf(2)});
    cases.push_back({"integer thresholds narrow like float ones",
                     at(2, DataValue((unsigned char)9), at(2, DataValue((unsigned char)9), leaf(1), leaf(2)), leaf(3)),
                     at(2, DataValue((unsigned char)9), leaf(1), leaf(3))});
    cases.push_back({"a void feature's test is always true", at(3, DataValue(1.0f), leaf(1), leaf(2)), leaf(2)});
    // A set on the float feature f0 is kept, and it does not narrow the x >= 5 split beneath it.
    cases.push_back({"a condition of another kind is kept", in(0, {true}, leaf(1), at(0, five, leaf(2), leaf(3))),
                     in(0, {true}, leaf(1), at(0, five, leaf(2), leaf(3)))});
    // A u8 threshold on the float f0 is left alone, even repeated directly beneath itself.
    cases.push_back({"a threshold of another type is kept",
                     at(0, DataValue((unsigned char)5), leaf(1), at(0, DataValue((unsigned char)5), leaf(2), leaf(3))),
                     at(0, DataValue((unsigned char)5), leaf(1), at(0, DataValue((unsigned char)5), leaf(2), leaf(3)))});
    // Each case is flattened, pruned and compared by tokens with the expected tree, so shape,
    // conditions and leaf ids must all match.
    for (tCase& c : cases)
        EXPECT_EQ(tokensOf(ea::withoutUnreachableBranches(flat(*c.tree, *table), *table)).tokens,
                  tokensOf(*c.expected).tokens)
            << c.name;
}

// Every instance the pruned tree can see: x below, between, at and above the integer thresholds
// 0..10 of tTreeMaker, the infinities, -0 and NaN, with every code.
std::vector<koML::tInstance> everyRegion() {
    // With k and k + 0.5 for k = 0 to 10 added, this gives 28 x values, each paired with codes 0
    // to 3: 112 instances in all.
    std::vector<float> xs{-inf, -1.0f, -0.0f, inf, nan, 11.0f};
    for (int k = 0; k <= 10; ++k) {
        xs.push_back(static_cast<float>(k));
        xs.push_back(static_cast<float>(k) + 0.5f);
    }
    std::vector<koML::tInstance> instances;
    for (float x : xs)
        for (unsigned char code = 0; code < 4; ++code) instances.push_back({DataValue(x), DataValue(code)});
    return instances;
}

TEST(UnreachableBranches, EveryInstanceReachesTheSameLeafAndEveryLeafLeftIsReached) {
    // The one-row problem only supplies the feature table; the probe instances come from
    // everyRegion.
    const tTwoFeatures<unsigned char> problem({1.0f}, {0}, {0}, 2);
    const auto table = problem.table();
    const std::vector<koML::tInstance> instances = everyRegion();
    // One class per leaf and serial weights make each leaf's single weight unique, so the weight
    // identifies the leaf.
    tTreeMaker maker(1, 71);
    std::size_t dropped = 0;
    for (int round = 0; round < 300; ++round) {
        // Split counts cycle through 0 to 59 over the 300 rounds.
        const Node original = maker.tree(static_cast<std::size_t>(round % 60));
        const Node pruned = ea::withoutUnreachableBranches(flat(*original, *table), *table).toTree();
        std::set<const float*> reached;
        for (const koML::tInstance& instance : instances) {
            const auto& before = koML::reachedLeaf(*table, instance, *original);
            const auto& after = koML::reachedLeaf(*table, instance, *pruned);
            ASSERT_EQ(before.classWeights[0], after.classWeights[0]) << round;
            reached.insert(after.classWeights.get());
        }
        // A tree of n splits has 2n + 1 tokens and n + 1 leaves, so this counts the leaves;
        // matching the distinct leaf pointers seen means every remaining leaf was reached by some
        // instance.
        const std::size_t leaves = (tokensOf(*pruned).tokens.size() + 1) / 2;
        EXPECT_EQ(reached.size(), leaves) << round;
        dropped += tokensOf(*original).tokens.size() - tokensOf(*pruned).tokens.size();
    }
    // Summed over all rounds, some tree must lose tokens, so the random trees do exercise pruning.
    EXPECT_GT(dropped, 0u);
}

// Crossover prunes while it grafts, in one walk: the same tree as pruning the whole graft.
TEST(UnreachableBranches, AGraftPrunedInOneWalkIsTheWholeGraftPruned) {
    const tTwoFeatures<unsigned char> problem({1.0f}, {0}, {0}, 2);
    const auto table = problem.table();
    tTreeMaker maker(1, 73);
    for (int round = 0; round < 40; ++round) {
        // The sizes of `into` and `from` vary separately: round 3, for example, grafts into a
        // 3-split tree from a 21-split tree.
        const Node into = maker.tree(static_cast<std::size_t>(round % 20));
        const Node from = maker.tree(static_cast<std::size_t>((round * 7) % 25));
        const ea::tFlatTree flatInto = flat(*into, *table), flatFrom = flat(*from, *table);
        for (std::size_t w = 0; w < flatInto.size(); ++w) {
            // Every position in `into` is tried with every third node of `from`, starting at its
            // root.
            for (std::size_t v = 0; v < flatFrom.size(); v += 3) {
                const ea::tFlatTree child = ea::graftWithoutUnreachableBranches(flatInto, w, flatFrom, v, *table);
                // The reference grafts the compact trees, then flattens and prunes the whole
                // result.
                const ea::tFlatTree expected =
                    ea::withoutUnreachableBranches(flat(*grafted(*into, w, *from, v), *table), *table);
                // The one-walk graft must first be a valid pre-order tree over 2 features and 1
                // class, then match the reference token for token.
                ASSERT_TRUE(isValidTree(child, 2, 1));
                ASSERT_EQ(tokensOf(child).tokens, tokensOf(expected).tokens) << round << " " << w << " " << v;
            }
        }
    }
}

} // namespace
