/*
 * Runs one evolutionary forest fit: an initial forest is grown and flattened, handed to an EaRun,
 * scored once, then put through a fixed number of passes, and its survivors become the weighted
 * trees of a forest classifier. EaRun's population, its spare trees and its fitness rows are the
 * state that every step shares. Each pass makes children from parents' known counts, mutates with
 * the rows as counter, rescores only what changed, re-sorts and truncates, feeding the cut trees
 * back as storage for the next pass's children.
 */
#include "forests/evolutionary/EaForest.h"

#include "classifiers/ForestClassifier.h"
#include "classifiers/ForestFrameImpl.h"
#include "core/Parallel.h"
#include "core/ProgressBar.h"

#include <iostream>
#include <optional>
#include <utility>

namespace koML {

template <class T, unsigned N>
EaRun<T, N>::EaRun(const LabeledDataSet<T>& data, ea::tPopulation initial)
    : population(std::move(initial)), limit(ea::populationLimit(population.size())), rows(data) {}

template <class T, unsigned N>
void EaRun<T, N>::evaluatePopulation() {
    auto evaluate =
        Basics::makeLambda([this](ea::tIndividual individual) { return ea::evaluateFitness<T>(std::move(individual), rows); });
    // Every individual goes through evaluateFitness, but those with a known weight come back as
    // they are, so only new or mutated trees are scored.
    population = Basics::Batch<N, decltype(evaluate)&>(evaluate).exec(std::move(population));
    // selectParents reads positions as ranks, so the population must be fittest first before the
    // next pass.
    ea::sortByFitness(population);
}

template <class T, unsigned N>
void EaRun<T, N>::pass() {
    const tFeatureTable& features = featureTable();
    const std::vector<ea::tPairPicks> pairs = ea::pickPairs(population, ea::selectParents(population));
    const std::size_t parents = population.size();
    // Children are resized in before the parallel loop, so no reallocation moves parents while
    // they are read, and each task writes only its own slot.
    population.resize(parents + pairs.size());
    // With fewer spare trees than pairs, the remaining children start from empty trees.
    for (std::size_t i = 0; i < pairs.size() && !spare.empty(); ++i) {
        population[parents + i].tree = std::move(spare.back());
        spare.pop_back();
    }
    // Each child's counts follow from its second parent's: only the rows that reach the graft are
    // walked.
    Basics::detail::parallelIndices<N>(pairs.size(), [&](std::size_t i) {
        const ea::tPairPicks& pair = pairs[i];
        const ea::tIndividual& into = population[pair.second];
        ea::tIndividual& child = population[parents + i];
        child.tree = ea::makeChild(population, pair, features, std::move(child.tree));
        child.weight = ea::notEvaluated;
        // into.counts is known here because evaluatePopulation has run and evaluateFitness keeps
        // the counts it computed.
        child.counts = rows.graftCounts(into.tree, into.counts, pair.w, population[pair.first].tree, pair.v);
    });
    auto mutate = Basics::makeLambda([this, &features](ea::tIndividual individual) {
        // Passing the rows as counter lets a mutated split adjust the known counts instead of
        // discarding them.
        return ea::mutate(std::move(individual), ea::mutationRate, features, &rows);
    });
    population = Basics::Batch<N, decltype(mutate)&>(mutate).exec(std::move(population));
    evaluatePopulation();
    // For example, 120 parents with 60 selected give 30 children; after sorting, 150 are cut to
    // 120 and 30 trees go to spare.
    ea::truncatePopulation(population, limit, &spare);
}

template <class T, unsigned N>
std::vector<tWeightedClassificationTree> EaRun<T, N>::takeTrees() {
    // Each flat tree is freed once converted, so that the two forms of the forest are not held whole
    // at once.
    spare.clear();
    std::vector<tWeightedClassificationTree> trees(population.size());
    Basics::detail::parallelIndices<N>(population.size(), [&](std::size_t i) {
        trees[i] = tWeightedClassificationTree{population[i].tree.toTree(), population[i].weight};
        population[i].tree = ea::tFlatTree();
    });
    population.clear();
    return trees;
}

template <class T, unsigned N, bool V>
ea::tPopulation EaForest<T, N, V>::growInitialForest(const LabeledDataSet<T>& data) const {
    const tForestGrowth<T> growth{&data, this->treeGrower.get(), this->settings.numberOfTrees,
                                  this->settings.samplingProportion, &subsampleBelowOne<T>};
    const std::unique_ptr<tFeatureTable> features = makeFeatureTable(*data.data);
    return growForestRecords<N, V>(growth, [&features](const tPartitionNode<T>& partition) {
        return ea::tIndividual{ea::tFlatTree::fromPartition<T>(partition, *features), ea::notEvaluated};
    });
}

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> EaForest<T, N, V>::getClassifier(const LabeledDataSet<T>& data) {
    requireTrees(this->settings.numberOfTrees);
    if constexpr (V) std::cout << "Growing initial forest..." << std::endl;
    ea::tPopulation initial = growInitialForest(data);
    if constexpr (V) std::cout << "EA pass.." << std::endl;
    EaRun<T, N> run(data, std::move(initial));
    std::optional<koTerminal::ProgressBar> bar;
    if constexpr (V) {
        bar.emplace(ea::passes, 50);
        bar->update(0);
    }
    // The first pass needs a sorted population and every parent's counts, which only this call
    // provides.
    run.evaluatePopulation();
    for (std::uint64_t pass = 1; pass <= ea::passes; ++pass) {
        run.pass();
        if constexpr (V) bar->update(pass);
    }
    // The classifier gets a feature table of its own, built from the same data.
    return makeForestClassifier<T>(makeFeatureTable(*data.data), run.takeTrees());
}

#define TOVAN_EA_RUN_INSTANCE(T) \
    template class EaRun<T, 1u>; \
    template class EaRun<T, 16u>;
#define TOVAN_EA_FOREST_INSTANCE(T, N, V) template class EaForest<T, N, V>;
// Instantiates N = 1 and N = 16, the two modes the header declares extern.
TOVAN_EACH_LABEL_TYPE(TOVAN_EA_RUN_INSTANCE)
TOVAN_EACH_LABEL_TYPE_AND_RUN_MODE(TOVAN_EA_FOREST_INSTANCE)
#undef TOVAN_EA_RUN_INSTANCE
#undef TOVAN_EA_FOREST_INSTANCE

} // namespace koML
