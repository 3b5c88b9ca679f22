#pragma once

#include "core/FeatureTable.h"
#include "forests/evolutionary/FlatTree.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The steps of the evolutionary search that do not depend on the label type: the population
// order, selection, subtree crossover and mutation. Every random draw here comes from this unit's
// per-thread random state. Every tree operation is a loop or an explicit stack, so trees of any
// depth are safe.
namespace koML::ea {

// Right and wrong predictions of the rows of one true class.
struct tClassCounts {
    std::uint64_t correct = 0;
    std::uint64_t wrong = 0;
};

// counts += after - before, class by class (a subtree's rows changing their predictions).
void changeCounts(std::vector<tClassCounts>& counts, std::span<const tClassCounts> before,
                  std::span<const tClassCounts> after);

// Counts, by true class, the right and wrong predictions of the training rows that reach a node of
// a tree, each walked from that node down: when the subtree changes, the tree's counts change by
// the difference.
class tRowCounter {
public:
    virtual ~tRowCounter() = default;
    virtual std::vector<tClassCounts> countsAt(const tFlatTree& tree, std::size_t node) const = 0;
};

// One individual: its tree, its weight, which holds its fitness, and the right and wrong
// predictions of its tree on the training rows by true class, where they are known (empty where
// not: a tree changed by mutation).
struct tIndividual {
    tFlatTree tree;
    float weight = 0.0f;
    std::vector<tClassCounts> counts = {};
};
// The population.
using tPopulation = std::vector<tIndividual>;
// The positions of the nodes of one root-to-leaf walk, from the start node to the leaf.
using tNodePath = std::vector<std::size_t>;

// The constants of a run (no settings).
inline constexpr std::uint64_t passes = 100;
inline constexpr double populationFactor = 1.2;
inline constexpr float mutationRate = 0.05f;
// The weight of an individual whose fitness is still to be computed.
inline constexpr float notEvaluated = -1.0f;

// The population limit of a run whose initial population holds m individuals: m x 1.2 in double
// precision, truncated (m for m up to 4, 6 for 5, 12 for 10, 120 for 100); never below m.
std::uint64_t populationLimit(std::uint64_t initialSize);

// The fitness order: a before b when a's fitness is strictly greater. A NaN fitness comes after
// every number and is equivalent to another NaN, so the order is a strict weak ordering whatever
// the values.
bool fitnessBefore(float a, float b);
// Sorts the population by the fitness order, fittest first (oneTBB's parallel sort in the calling
// thread's arena; not stable).
void sortByFitness(tPopulation& population);
// Keeps the first `limit` individuals; the trees of the others are freed, or moved to `spare` to
// have their storage used again.
void truncatePopulation(tPopulation& population, std::uint64_t limit, std::vector<tFlatTree>* spare = nullptr);

// The share of right predictions over all classes: the right and the wrong counts are summed
// class after class in single precision, then right / (wrong + right) (NaN for no counts or rows).
float accuracyFitness(std::span<const tClassCounts> counts);

// Rank selection on a population sorted fittest first: with g individuals, rank n is selected when
// (g - n - 1) / g (single precision) is strictly above a uniform draw, one draw per rank in rank
// order (the last rank never, the best with probability (g - 1) / g); the selected positions are
// then shuffled into a uniform random order.
std::vector<std::size_t> selectParents(const tPopulation& population);

// The picks of one pair: the parents' positions in the population, a random node v of the first
// parent's tree and a random node w of the second's.
struct tPairPicks {
    std::size_t first = 0;
    std::size_t second = 0;
    std::size_t v = 0;
    std::size_t w = 0;
};
// The pairs of the selected positions, consecutive ones paired (an odd last one stays unpaired),
// with their picks drawn pair after pair, v before w (randomNode).
std::vector<tPairPicks> pickPairs(const tPopulation& population, const std::vector<std::size_t>& selected);
// A pair's child: a copy of the second parent's tree with a copy of the first's subtree at v in w's
// place, without the branches that no instance can reach in it (graftWithoutUnreachableBranches
// with the model's feature table): grafted subtrees would otherwise pile up splits that contradict
// the splits above them, and the trees would grow from pass to pass. The child classifies every
// instance as the whole graft would. Draws nothing, so children are made in any order. The child
// is built in the storage of `storage` (a tree no longer needed).
tFlatTree makeChild(const tPopulation& population, const tPairPicks& pair, const tFeatureTable& features,
                    tFlatTree storage = {});
// Crossover on the calling thread: one child per pair (pickPairs, makeChild), appended with weight
// notEvaluated in pair order. The parents are not changed.
void crossover(tPopulation& population, const std::vector<std::size_t>& selected, const tFeatureTable& features);

// A random node of the subtree at `start`: a walk from it to a leaf, taking the second child when
// a uniform draw is below 0.5 and the first otherwise, whose positions are appended to `path`
// (given empty); then one node of the walk picked uniformly (randomPathNode).
std::size_t randomNode(const tFlatTree& tree, std::size_t start, tNodePath& path);
// A uniform entry of a non-empty path: one unbiased integer draw in [0, length - 1] by
// multiply-shift with rejection, made for a path of one entry too.
std::size_t randomPathNode(const tNodePath& path);

// Replaces the condition of a split by a random one of its feature's attribute (randomSplit); a
// leaf is left as it is. Feature index, weight and children stay.
void mutateSplit(const tFeatureTable& features, tFlatTree& tree, std::size_t position);
// One uniform draw; below `rate` a random node of the tree (randomNode) is mutated (mutateSplit)
// and the weight set to notEvaluated, a leaf pick included. Known counts follow the change, through
// the counter's counts at the node before and after it (without a counter they are forgotten).
// Otherwise the individual comes back unchanged.
tIndividual mutate(tIndividual individual, float rate, const tFeatureTable& features,
                   const tRowCounter* counter = nullptr);

} // namespace koML::ea
