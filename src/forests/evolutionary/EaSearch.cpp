#include "forests/evolutionary/EaSearch.h"

#include "core/Random.h"
#include "forests/evolutionary/UnreachableBranches.h"

#include <tbb/parallel_sort.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <utility>
#include <variant>

namespace koML::ea {

std::uint64_t populationLimit(std::uint64_t initialSize) {
    return static_cast<std::uint64_t>(static_cast<double>(initialSize) * populationFactor);
}

bool fitnessBefore(float a, float b) { return !std::isnan(a) && (std::isnan(b) || a > b); }

void sortByFitness(tPopulation& population) {
    tbb::parallel_sort(population.begin(), population.end(),
                       [](const tWeightedClassificationTree& a, const tWeightedClassificationTree& b) {
                           return fitnessBefore(a.weight, b.weight);
                       });
}

void truncatePopulation(tPopulation& population, std::uint64_t limit) {
    if (population.size() <= limit) return;
    population.erase(population.begin() + static_cast<std::ptrdiff_t>(limit), population.end());
}

float accuracyFitness(std::span<const tClassCounts> counts) {
    float correct = 0.0f;
    float wrong = 0.0f;
    for (const tClassCounts& c : counts) {
        correct += static_cast<float>(c.correct);
        wrong += static_cast<float>(c.wrong);
    }
    return correct / (wrong + correct);
}

std::vector<std::size_t> selectParents(const tPopulation& population) {
    const std::size_t g = population.size();
    std::vector<std::size_t> selected;
    selected.reserve(g);
    for (std::size_t n = 0; n < g; ++n) {
        const float u = randomFloat();
        const float r = static_cast<float>(g - n - 1) / static_cast<float>(g);
        if (r > u) selected.push_back(n);
    }
    // Fisher-Yates from the last entry down.
    for (std::size_t i = selected.size(); i > 1; --i) std::swap(selected[i - 1], selected[randomInt(0, i - 1)]);
    return selected;
}

template <class Node>
Node* randomPathNode(const tNodePath<Node>& path) {
    return path[randomInt(0, path.size() - 1)];
}

template <class Node>
Node* randomNode(std::type_identity_t<Node>& start, tNodePath<Node>& path) {
    Node* node = &start;
    path.push_back(node);
    while (node->index() == 1) {
        auto& split = *std::get<1>(*node);
        node = randomFloat() < 0.5f ? split.second.get() : split.first.get();
        path.push_back(node);
    }
    return randomPathNode(path);
}

namespace {

// The child of a pair: a copy of `second` with a copy of `graft` in place of the node `w`, which
// lies on `path` (the walk through `second` that picked it).
std::unique_ptr<tClassificationNode> graftedCopy(const tClassificationNode& second,
                                                 const tNodePath<const tClassificationNode>& path,
                                                 const tClassificationNode* w, const tClassificationNode& graft) {
    std::unique_ptr<tClassificationNode> graftCopy = copyClassificationTree(graft);
    if (w == &second) return graftCopy;
    std::unique_ptr<tClassificationNode> child = copyClassificationTree(second);
    // Follow the walk's steps down the copy to w's counterpart.
    tClassificationNode* target = child.get();
    for (std::size_t j = 0; path[j] != w; ++j) {
        const tClassificationSplit& source = *std::get<1>(*path[j]);
        tClassificationSplit& copy = *std::get<1>(*target);
        target = path[j + 1] == source.first.get() ? copy.first.get() : copy.second.get();
    }
    *target = std::move(*graftCopy);
    return child;
}

} // namespace

void crossover(tPopulation& population, const std::vector<std::size_t>& selected, const tFeatureTable& features) {
    const std::size_t pairs = selected.size() / 2;
    if (pairs == 0) return;
    population.reserve(population.size() + pairs);
    tNodePath<const tClassificationNode> firstPath;
    tNodePath<const tClassificationNode> secondPath;
    for (std::size_t i = 1; i < selected.size(); i += 2) {
        const tClassificationNode& first = *population[selected[i - 1]].root;
        const tClassificationNode& second = *population[selected[i]].root;
        firstPath.clear();
        secondPath.clear();
        const tClassificationNode* v = randomNode(first, firstPath);
        const tClassificationNode* w = randomNode(second, secondPath);
        std::unique_ptr<tClassificationNode> child = graftedCopy(second, secondPath, w, *v);
        dropUnreachableBranches(*child, features);
        population.push_back(tWeightedClassificationTree{std::move(child), notEvaluated});
    }
}

void mutateSplit(const tFeatureTable& features, tClassificationNode& node) {
    if (node.index() != 1) return;
    tClassificationSplit& split = *std::get<1>(node);
    split.condition = features.attributes.at(split.featureIndex)->randomSplit();
}

tWeightedClassificationTree mutate(tWeightedClassificationTree individual, float rate, const tFeatureTable& features) {
    if (randomFloat() < rate) {
        tNodePath<tClassificationNode> path;
        tClassificationNode* node = randomNode(*individual.root, path);
        mutateSplit(features, *node);
        individual.weight = notEvaluated;
    }
    return individual;
}

template tClassificationNode* randomNode<tClassificationNode>(tClassificationNode&, tNodePath<tClassificationNode>&);
template const tClassificationNode* randomNode<const tClassificationNode>(const tClassificationNode&,
                                                                          tNodePath<const tClassificationNode>&);
template tClassificationNode* randomPathNode<tClassificationNode>(const tNodePath<tClassificationNode>&);
template const tClassificationNode* randomPathNode<const tClassificationNode>(
    const tNodePath<const tClassificationNode>&);

} // namespace koML::ea
