/*
 * Tests the population tools of the evolutionary search one at a time: the size limit, the fitness
 * order and sort that put NaN last, truncation, accuracy from class counts, rank-based parent
 * selection, the random node walk, crossover by grafting, and mutation of one split condition.
 * Most populations are built by numbered, whose single-leaf trees carry their own index so that
 * tests can follow individuals through sorting and truncation. Tests that draw at random first
 * seed the thread's source, so their frequency checks repeat.
 */
#include "EaTestSupport.h"
#include "core/Random.h"
#include "forests/evolutionary/EaSearch.h"
#include "forests/evolutionary/UnreachableBranches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace {

using namespace eaTest;
using koML::tClassificationNode;
namespace ea = koML::ea;

using eaTest::inf;
using eaTest::nan;

// A population of single-leaf trees, the leaf's one class weight numbering the individual.
ea::tPopulation numbered(const std::vector<float>& fitness) {
    // numberOf gets i back from the leaf's first class weight by subtracting one.
    ea::tPopulation population;
    for (std::size_t i = 0; i < fitness.size(); ++i) {
        tTreeMaker maker(1);
        maker.serial = i;
        // An empty feature table is enough because a single leaf has no splits.
        population.push_back({flat(*maker.leaf(), koML::tFeatureTable{}), fitness[i]});
    }
    return population;
}
std::size_t numberOf(const ea::tIndividual& individual) {
    return static_cast<std::size_t>(individual.tree.classWeights(0)[0]) - 1;
}

TEST(EaPopulation, LimitIsTheInitialSizeTimesOnePointTwoTruncated) {
    // The product is truncated: 3 × 1.2 = 3.6 gives 3, 4 × 1.2 = 4.8 gives 4, and 5 × 1.2 gives 6.
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> cases{{0, 0}, {1, 1},  {2, 2},   {3, 3},
                                                                      {4, 4}, {5, 6}, {10, 12}, {100, 120}};
    for (const auto& [m, limit] : cases) EXPECT_EQ(ea::populationLimit(m), limit) << m;
    // The limit is never below the initial size.
    for (std::uint64_t m = 0; m < 100000; ++m) ASSERT_GE(ea::populationLimit(m), m) << m;
}

TEST(EaPopulation, FitnessOrderIsAStrictWeakOrderingWithNaNLast) {
    // Includes both NaN signs, the infinities and a repeated 0.5 to exercise ties.
    const std::vector<float> values{nan, -inf, -1.0f, 0.0f, 0.5f, 0.5f, 1.0f, inf, -nan};
    for (float a : values) {
        // No value comes before itself, not even NaN.
        EXPECT_FALSE(ea::fitnessBefore(a, a)) << a;
        for (float b : values) {
            if (ea::fitnessBefore(a, b)) {
                // If a comes before b, b may not come before a.
                EXPECT_FALSE(ea::fitnessBefore(b, a)) << a << " " << b;
            }
            for (float c : values) {
                if (ea::fitnessBefore(a, b) && ea::fitnessBefore(b, c)) {
                    EXPECT_TRUE(ea::fitnessBefore(a, c));
                }
                // Values that are tied, meaning neither comes first, must form a transitive
                // relation as well.
                const bool ab = !ea::fitnessBefore(a, b) && !ea::fitnessBefore(b, a);
                const bool bc = !ea::fitnessBefore(b, c) && !ea::fitnessBefore(c, b);
                const bool ac = !ea::fitnessBefore(a, c) && !ea::fitnessBefore(c, a);
                if (ab && bc) {
                    EXPECT_TRUE(ac) << a << " " << b << " " << c;
                }
            }
        }
        // Every number comes before NaN, and NaN does not come before NaN.
        EXPECT_EQ(ea::fitnessBefore(a, nan), !std::isnan(a)) << a;
    }
}

// Non-increasing fitness with every NaN at the end, and the same individuals as before.
void expectSortedKeepingEveryone(const ea::tPopulation& population, std::size_t size) {
    ASSERT_EQ(population.size(), size);
    // The numbers are distinct, so a full set proves that no individual was lost or duplicated.
    std::set<std::size_t> numbers;
    bool nanSeen = false;
    for (std::size_t i = 0; i < population.size(); ++i) {
        numbers.insert(numberOf(population[i]));
        const float w = population[i].weight;
        if (std::isnan(w)) {
            nanSeen = true;
        } else {
            // Once a NaN appears, only NaNs may follow.
            ASSERT_FALSE(nanSeen) << "a number after a NaN at " << i;
        }
        if (i > 0 && !std::isnan(w)) {
            ASSERT_GE(population[i - 1].weight, w) << i;
        }
    }
    EXPECT_EQ(numbers.size(), size);
}

TEST(EaPopulation, SortingPutsTheFittestFirstAndNaNLast) {
    for (const std::vector<float>& fitness : std::vector<std::vector<float>>{
             {}, {nan}, {0.5f, nan, 1.0f, 0.0f, nan, 0.5f}, {0.25f, 0.25f, 0.25f}, {nan, nan, 1.0f}}) {
        ea::tPopulation population = numbered(fitness);
        ea::sortByFitness(population);
        expectSortedKeepingEveryone(population, fitness.size());
    }
}

// Beyond oneTBB's serial cut-off the sort runs in parallel; every third fitness is NaN.
TEST(EaPopulationLarge, ParallelSortKeepsEveryIndividualWithNaNs) {
    std::vector<float> fitness;
    // Spreads the values across 0 to 1 over 5000 individuals, enough to reach the parallel path.
    for (std::size_t i = 0; i < 5000; ++i) fitness.push_back(i % 3 == 0 ? nan : static_cast<float>((i * 7919) % 101) / 100.0f);
    ea::tPopulation population = numbered(fitness);
    ea::sortByFitness(population);
    expectSortedKeepingEveryone(population, fitness.size());
}

TEST(EaPopulation, TruncationKeepsTheFirstLimitIndividuals) {
    // Sizes below, at and above the limit of 5.
    for (std::size_t size : {4u, 5u, 6u}) {
        ea::tPopulation population = numbered(std::vector<float>(size, 0.5f));
        ea::truncatePopulation(population, 5);
        ASSERT_EQ(population.size(), std::min<std::size_t>(size, 5));
        // With all fitnesses tied, truncation keeps the first individuals in their order.
        for (std::size_t i = 0; i < population.size(); ++i) EXPECT_EQ(numberOf(population[i]), i);
    }
}

TEST(EaFitness, AccuracyOverTheClassCounts) {
    struct tCase {
        std::vector<ea::tClassCounts> counts;
        float fitness;
    };
    // Each class count is {correct, wrong}. No rows gives NaN; {3, 1} gives 3/4; {2, 0} with {0,
    // 1} gives 2 of 3.
    const std::vector<tCase> cases{
        {{}, nan}, {{{0, 0}, {0, 0}}, nan}, {{{3, 1}}, 0.75f}, {{{2, 0}, {0, 1}}, 2.0f / 3.0f}, {{{0, 4}}, 0.0f},
        {{{5, 0}, {2, 0}}, 1.0f}};
    for (const tCase& c : cases) {
        const float fitness = ea::accuracyFitness(c.counts);
        if (std::isnan(c.fitness)) {
            EXPECT_TRUE(std::isnan(fitness));
        } else {
            EXPECT_EQ(fitness, c.fitness);
        }
    }
}

TEST(EaSelection, RanksAreDistinctTheLastNeverAndPopulationsBelowTwoSelectNobody) {
    koML::testing::seedThreadRandom(3);
    // Fewer than two individuals select nobody.
    EXPECT_TRUE(ea::selectParents(numbered({})).empty());
    EXPECT_TRUE(ea::selectParents(numbered({0.5f})).empty());
    const ea::tPopulation two = numbered({1.0f, 0.5f});
    const ea::tPopulation fifty = numbered(std::vector<float>(50, 0.5f));
    bool shuffled = false;
    for (int round = 0; round < 200; ++round) {
        const std::vector<std::size_t> pair = ea::selectParents(two);
        // With two individuals the last is never picked, so the result is empty or holds index 0
        // alone.
        EXPECT_TRUE(pair.empty() || pair == std::vector<std::size_t>{0});
        const std::vector<std::size_t> selected = ea::selectParents(fifty);
        // No index is picked twice, and index 49, the last, never.
        EXPECT_EQ(std::set<std::size_t>(selected.begin(), selected.end()).size(), selected.size());
        for (std::size_t n : selected) EXPECT_LT(n, 49u);
        // Some selection comes back unsorted, so the chosen indices are shuffled.
        shuffled = shuffled || !std::is_sorted(selected.begin(), selected.end());
    }
    EXPECT_TRUE(shuffled);
}

TEST(EaSelection, RankFrequenciesFollowTheRankRule) {
    // Seeded: with g = 3, rank 0 is selected with probability 2/3, rank 1 with 1/3, both (a pair)
    // with 2/9.
    koML::testing::seedThreadRandom(17);
    const ea::tPopulation three = numbered({1.0f, 0.5f, 0.0f});
    const int rounds = 9000;
    int first = 0, second = 0, both = 0;
    for (int round = 0; round < rounds; ++round) {
        const std::vector<std::size_t> selected = ea::selectParents(three);
        // Each index must occur exactly once to count.
        const bool has0 = std::count(selected.begin(), selected.end(), 0u) == 1;
        const bool has1 = std::count(selected.begin(), selected.end(), 1u) == 1;
        first += has0;
        second += has1;
        both += has0 && has1;
    }
    EXPECT_NEAR(first / double(rounds), 2.0 / 3.0, 0.02);
    EXPECT_NEAR(second / double(rounds), 1.0 / 3.0, 0.02);
    // 2/9 is 2/3 × 1/3: the two ranks are chosen independently.
    EXPECT_NEAR(both / double(rounds), 2.0 / 9.0, 0.02);
}

TEST(EaRandomNode, PicksUniformlyOnAFairCoinWalk) {
    koML::testing::seedThreadRandom(23);
    const tTwoFeatures<unsigned char> problem({1.0f}, {0}, {0}, 2);
    const auto table = problem.table();
    tTreeMaker maker(2);
    const ea::tFlatTree single = flat(*maker.leaf(), *table);
    ea::tNodePath path;
    // A lone leaf ends the walk where it starts, and the path holds only that node.
    EXPECT_EQ(ea::randomNode(single, 0, path), 0u);
    EXPECT_EQ(path.size(), 1u);

    // A root with two leaves (positions 0, 1 and 2): the root 1/2, each leaf 1/4.
    const ea::tFlatTree small = flat(*maker.split(maker.leaf(), maker.leaf()), *table);
    const int rounds = 8000;
    std::vector<int> picks(3, 0);
    for (int round = 0; round < rounds; ++round) {
        path.clear();
        // at() throws if the walk returns a position outside the three nodes.
        ++picks.at(ea::randomNode(small, 0, path));
    }
    EXPECT_NEAR(picks[0] / double(rounds), 0.5, 0.02);
    EXPECT_NEAR(picks[1] / double(rounds), 0.25, 0.02);
    EXPECT_NEAR(picks[2] / double(rounds), 0.25, 0.02);

    // On a larger tree the path runs from the start down to a leaf and holds the pick; a walk may
    // start below the root.
    const ea::tFlatTree large = flat(*maker.tree(40), *table);
    for (int round = 0; round < 200; ++round) {
        const std::size_t start = round % 2 == 0 ? 0 : 1;
        path.clear();
        const std::size_t node = ea::randomNode(large, start, path);
        ASSERT_EQ(path.front(), start);
        ASSERT_TRUE(large.isLeaf(path.back()));
        for (std::size_t j = 1; j < path.size(); ++j)
            ASSERT_TRUE(path[j] == path[j - 1] + 1 || path[j] == large[path[j - 1]].second);
        // The picked node lies on the walked path.
        EXPECT_NE(std::find(path.begin(), path.end(), node), path.end());
    }
}

// The child is the second parent's tree with one of its subtrees replaced by one of the first's,
// less the branches that no instance can reach.
::testing::AssertionResult isGraftOf(const ea::tFlatTree& child, const ea::tFlatTree& first, const ea::tFlatTree& second,
                                     const koML::tFeatureTable& table) {
    const std::vector<std::string> tokens = tokensOf(child).tokens;
    const auto firstTree = first.toTree(), secondTree = second.toTree();
    // Tries every target w in `second` and every donor v in `first`. One pruned graft matching the
    // child's tokens is enough.
    for (std::size_t w = 0; w < second.size(); ++w) {
        for (std::size_t v = 0; v < first.size(); ++v) {
            const auto graft = grafted(*secondTree, w, *firstTree, v);
            if (tokensOf(ea::withoutUnreachableBranches(flat(*graft, table), table)).tokens == tokens)
                return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "the child is no graft of its parents";
}

TEST(EaCrossover, EachPairMakesOneValidChildAndTheParentsStay) {
    koML::testing::seedThreadRandom(29);
    const tTwoFeatures<unsigned char> problem({1.0f}, {0}, {0}, 3);
    const auto table = problem.table();
    tTreeMaker maker(3);
    const std::vector<std::size_t> sizes{0, 1, 3, 8, 15, 30, 2, 5};
    // With an odd number of picks, the last one is left without a partner.
    const std::vector<std::vector<std::size_t>> selections{{}, {4}, {4, 1}, {3, 0, 5, 2, 7}, {7, 6, 5, 4, 3, 2, 1, 0}};
    for (int round = 0; round < 20; ++round) {
        for (const std::vector<std::size_t>& selected : selections) {
            ea::tPopulation population;
            for (std::size_t i = 0; i < sizes.size(); ++i)
                population.push_back({flat(*maker.tree(sizes[i]), *table), static_cast<float>(i) / 10.0f});
            std::vector<std::vector<std::string>> before;
            for (const auto& individual : population) before.push_back(tokensOf(individual.tree).tokens);

            ea::crossover(population, selected, *table);
            // One child per pair, appended after the parents. For example, {3, 0, 5, 2, 7} makes
            // two.
            ASSERT_EQ(population.size(), sizes.size() + selected.size() / 2);
            for (std::size_t i = 0; i < sizes.size(); ++i) {
                // Crossover must not change the parents, either their trees or their weights.
                EXPECT_EQ(tokensOf(population[i].tree).tokens, before[i]);
                EXPECT_EQ(population[i].weight, static_cast<float>(i) / 10.0f);
            }
            for (std::size_t pair = 0; pair < selected.size() / 2; ++pair) {
                const auto& child = population[sizes.size() + pair];
                EXPECT_EQ(child.weight, ea::notEvaluated);
                EXPECT_TRUE(isValidTree(child.tree, 2, 3));
                // In each pair the first pick donates a subtree and the second pick is the tree
                // that receives it.
                EXPECT_TRUE(isGraftOf(child.tree, population[selected[2 * pair]].tree,
                                      population[selected[2 * pair + 1]].tree, *table));
            }
        }
    }
}

TEST(EaCrossover, SingleLeafParentsGiveACopyOfTheFirstLeaf) {
    const tTwoFeatures<unsigned char> problem({1.0f}, {0}, {0}, 2);
    const auto table = problem.table();
    tTreeMaker maker(2);
    ea::tPopulation population;
    population.push_back({flat(*maker.leaf(), *table), 1.0f});
    population.push_back({flat(*maker.leaf(), *table), 0.5f});
    // The first parent is index 1 and the second index 0. The child is index 1's leaf.
    ea::crossover(population, {1, 0}, *table);
    ASSERT_EQ(population.size(), 3u);
    EXPECT_EQ(tokensOf(population[2].tree).tokens, tokensOf(population[1].tree).tokens);
}

// The tokens of two trees differ at most in the condition of one split.
::testing::AssertionResult differInOneConditionAtMost(const tTreeTokens& a, const tTreeTokens& b) {
    // A different token count or different `ends` means the tree's shape changed.
    if (a.tokens.size() != b.tokens.size() || a.ends != b.ends) return ::testing::AssertionFailure() << "shape";
    int changed = 0;
    for (std::size_t i = 0; i < a.tokens.size(); ++i) {
        if (a.tokens[i] == b.tokens[i]) continue;
        // Same feature and weight: "S<feature>:" .. ":<weight>".
        const std::string& x = a.tokens[i];
        const std::string& y = b.tokens[i];
        // The feature part up to the first ':' and the weight part from the last ':' must match.
        // Only the condition between them may differ.
        if (x[0] != 'S' || y[0] != 'S' || x.substr(0, x.find(':')) != y.substr(0, y.find(':')) ||
            x.substr(x.rfind(':')) != y.substr(y.rfind(':')))
            return ::testing::AssertionFailure() << x << " became " << y;
        ++changed;
    }
    if (changed > 1) return ::testing::AssertionFailure() << changed << " conditions changed";
    return ::testing::AssertionSuccess();
}

TEST(EaMutation, RedrawsAtMostOneConditionAndMarksTheIndividual) {
    koML::testing::seedThreadRandom(31);
    const tTwoFeatures<unsigned char> problem({1.0f}, {0}, {0}, 3);
    const auto table = problem.table();
    tTreeMaker maker(3);
    int changed = 0;
    for (int round = 0; round < 300; ++round) {
        ea::tIndividual individual{flat(*maker.tree(round % 12), *table), 0.75f};
        const tTreeTokens before = tokensOf(individual.tree);

        // At rate 0 both the tree and its score stay as they were.
        individual = ea::mutate(std::move(individual), 0.0f, *table);
        EXPECT_EQ(individual.weight, 0.75f);
        EXPECT_EQ(tokensOf(individual.tree).tokens, before.tokens);

        // At rate 1 the individual is always marked unscored, even if no condition visibly
        // changed.
        individual = ea::mutate(std::move(individual), 1.0f, *table);
        EXPECT_EQ(individual.weight, ea::notEvaluated);
        const tTreeTokens after = tokensOf(individual.tree);
        EXPECT_TRUE(differInOneConditionAtMost(before, after));
        EXPECT_TRUE(isValidTree(individual.tree, 2, 3));
        changed += after.tokens != before.tokens;
    }
    // At least one of the 300 mutations must actually change a condition.
    EXPECT_GT(changed, 0);
}

TEST(EaMutation, ANewConditionComesFromTheFeaturesAttribute) {
    koML::testing::seedThreadRandom(37);
    const tTwoFeatures<unsigned char> problem({1.0f}, {0}, {0}, 2);
    const auto table = problem.table();
    tTreeMaker maker(2);
    ea::tFlatTree leaf = flat(*maker.leaf(), *table);
    const std::string leafToken = tokensOf(leaf).tokens[0];
    // Mutating a leaf leaves it unchanged.
    ea::mutateSplit(*table, leaf, 0);
    EXPECT_EQ(tokensOf(leaf).tokens[0], leafToken);

    for (int round = 0; round < 200; ++round) {
        ea::tFlatTree tree = flat(*maker.split(maker.leaf(), maker.leaf()), *table);
        const std::uint64_t feature = tree[0].feature;
        ea::mutateSplit(*table, tree, 0);
        EXPECT_EQ(tree[0].feature, feature);
        const koML::SplitCondition condition = tree.condition(0);
        // A new threshold on feature 0 must lie between 0 and 10. A new value set on feature 1
        // must have four flags.
        if (feature == 0) {
            const float threshold = std::get<float>(std::get<0>(condition));
            EXPECT_GE(threshold, 0.0f);
            EXPECT_LE(threshold, 10.0f);
        } else {
            EXPECT_EQ(std::get<1>(condition)->size(), 4u);
        }
    }
}

} // namespace
