/*
 * Implements the label-independent steps in the order a pass uses them: rank selection over a
 * sorted population, pair picks by random walks, grafted children, mutation of one node, ordering
 * by fitness and truncation. Fitness is the share of correct predictions in per-class counts, and
 * changeCounts lets a mutation move those counts by the difference at one node, through a
 * tRowCounter, instead of rescoring every row. Random nodes come from a walk that takes the first
 * child at node + 1 and the second at the node's stored position, then one uniform pick along that
 * walk.
 */
#include "forests/evolutionary/EaSearch.h"

#include "core/Random.h"
#include "forests/evolutionary/UnreachableBranches.h"

#include <tbb/parallel_sort.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace koML::ea {

std::uint64_t populationLimit(std::uint64_t initialSize) {
    // For example, 7 individuals give 8.4, truncated to 8.
    return static_cast<std::uint64_t>(static_cast<double>(initialSize) * populationFactor);
}

// notEvaluated (-1) sorts below every real accuracy, and fitnessBefore(0.5, NaN) is true while
// fitnessBefore(NaN, 0.5) is false.
bool fitnessBefore(float a, float b) { return !std::isnan(a) && (std::isnan(b) || a > b); }

void sortByFitness(tPopulation& population) {
    tbb::parallel_sort(population.begin(), population.end(), [](const tIndividual& a, const tIndividual& b) {
        return fitnessBefore(a.weight, b.weight);
    });
}

void truncatePopulation(tPopulation& population, std::uint64_t limit, std::vector<tFlatTree>* spare) {
    if (population.size() <= limit) return;
    if (spare != nullptr)
        for (std::size_t i = limit; i < population.size(); ++i) spare->push_back(std::move(population[i].tree));
    population.erase(population.begin() + static_cast<std::ptrdiff_t>(limit), population.end());
}

float accuracyFitness(std::span<const tClassCounts> counts) {
    float correct = 0.0f;
    float wrong = 0.0f;
    for (const tClassCounts& c : counts) {
        correct += static_cast<float>(c.correct);
        wrong += static_cast<float>(c.wrong);
    }
    // For example, per-class counts {3 right, 1 wrong} and {5, 1} give 8 / 10 = 0.8; no counts
    // give 0 / 0, NaN.
    return correct / (wrong + correct);
}

void changeCounts(std::vector<tClassCounts>& counts, std::span<const tClassCounts> before,
                  std::span<const tClassCounts> after) {
    for (std::size_t c = 0; c < counts.size(); ++c) {
        // Unsigned subtraction may wrap mid-expression, but adding after brings it back to the
        // right value whenever the result is not negative; before and after need at least
        // counts.size() entries.
        counts[c].correct = counts[c].correct - before[c].correct + after[c].correct;
        counts[c].wrong = counts[c].wrong - before[c].wrong + after[c].wrong;
    }
}

std::vector<std::size_t> selectParents(const tPopulation& population) {
    const std::size_t g = population.size();
    std::vector<std::size_t> selected;
    selected.reserve(g);
    for (std::size_t n = 0; n < g; ++n) {
        const float u = randomFloat();
        // For g = 4 the thresholds are 0.75, 0.5, 0.25 and 0, so rank 3 can never pass.
        const float r = static_cast<float>(g - n - 1) / static_cast<float>(g);
        if (r > u) selected.push_back(n);
    }
    // Fisher-Yates from the last entry down.
    for (std::size_t i = selected.size(); i > 1; --i) std::swap(selected[i - 1], selected[randomInt(0, i - 1)]);
    return selected;
}

std::size_t randomPathNode(const tNodePath& path) { return path[randomInt(0, path.size() - 1)]; }

std::size_t randomNode(const tFlatTree& tree, std::size_t start, tNodePath& path) {
    std::size_t node = start;
    path.push_back(node);
    while (!tree.isLeaf(node)) {
        node = randomFloat() < 0.5f ? tree[node].second : node + 1;
        path.push_back(node);
    }
    return randomPathNode(path);
}

std::vector<tPairPicks> pickPairs(const tPopulation& population, const std::vector<std::size_t>& selected) {
    std::vector<tPairPicks> pairs;
    pairs.reserve(selected.size() / 2);
    tNodePath path;
    // Five selected positions give the pairs (0, 1) and (2, 3); the fifth is left out.
    for (std::size_t i = 1; i < selected.size(); i += 2) {
        tPairPicks pair{selected[i - 1], selected[i]};
        path.clear();
        pair.v = randomNode(population[pair.first].tree, 0, path);
        path.clear();
        pair.w = randomNode(population[pair.second].tree, 0, path);
        pairs.push_back(pair);
    }
    return pairs;
}

tFlatTree makeChild(const tPopulation& population, const tPairPicks& pair, const tFeatureTable& features,
                    tFlatTree storage) {
    // The second parent is the base tree and the first supplies the grafted subtree.
    return graftWithoutUnreachableBranches(population[pair.second].tree, pair.w, population[pair.first].tree, pair.v,
                                           features, std::move(storage));
}

void crossover(tPopulation& population, const std::vector<std::size_t>& selected, const tFeatureTable& features) {
    const std::vector<tPairPicks> pairs = pickPairs(population, selected);
    population.reserve(population.size() + pairs.size());
    for (const tPairPicks& pair : pairs) population.push_back(tIndividual{makeChild(population, pair, features), notEvaluated});
}

void mutateSplit(const tFeatureTable& features, tFlatTree& tree, std::size_t position) {
    if (tree.isLeaf(position)) return;
    tree.setCondition(position, features.attributes.at(tree[position].feature)->randomSplit(), features);
}

tIndividual mutate(tIndividual individual, float rate, const tFeatureTable& features, const tRowCounter* counter) {
    if (randomFloat() < rate) {
        tNodePath path;
        const std::size_t node = randomNode(individual.tree, 0, path);
        // A leaf pick changes nothing, so the counts stay as they are.
        const bool recount = !individual.tree.isLeaf(node) && !individual.counts.empty();
        std::vector<tClassCounts> before;
        // The counts at the node must be taken before the split changes, since the old split is
        // gone afterwards.
        if (recount && counter != nullptr) before = counter->countsAt(individual.tree, node);
        mutateSplit(features, individual.tree, node);
        if (recount && counter != nullptr) changeCounts(individual.counts, before, counter->countsAt(individual.tree, node));
        else if (recount) individual.counts.clear();
        // Reset even for a leaf pick, so the individual is evaluated again, from its kept counts.
        individual.weight = notEvaluated;
    }
    return individual;
}

} // namespace koML::ea
