#pragma once

#include "classifiers/ClassifierGrower.h"
#include "trees/ClassificationTree.h"
#include "core/FeatureTable.h"
#include "core/Instances.h"
#include "forests/evolutionary/EaFitness.h"
#include "forests/evolutionary/EaSearch.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace koML {

// The working state of one evolutionary search on a training view, from the grown initial forest
// to the final population: the training rows, the feature table of the model's inputs (for
// mutation and crossover) and the population limit are made once; every parallel step runs in a
// task arena of concurrency N. Crossover draws its picks on the calling thread and makes the
// children in parallel (what they are does not depend on the order in which they are made).
template <class T, unsigned N>
class EaRun {
public:
    // Takes the initial population (every weight notEvaluated) over; the view must outlive the run.
    EaRun(const LabeledDataSet<T>& data, ea::tPopulation initial);

    // Scores every individual of weight notEvaluated (in parallel), then sorts fittest first.
    void evaluatePopulation();
    // One pass: selection and crossover (children appended), mutation of the whole population,
    // evaluation and ordering, truncation to the limit.
    void pass();
    // The population's trees in their compact form, fittest first, each weighted by its fitness
    // (converted in parallel); the population is left empty.
    std::vector<tWeightedClassificationTree> takeTrees();

    const tFeatureTable& featureTable() const { return rows.featureTable(); }

    ea::tPopulation population;
    // The population limit (ea::populationLimit of the initial size).
    const std::uint64_t limit;

private:
    ea::tFitnessRows<T> rows;
    // Trees cut by truncation, whose storage the next children take (no new memory for them).
    std::vector<ea::tFlatTree> spare;
};

// The evolutionary forest: an initial forest grown with the configured tree grower (each tree on a
// uniform random subsample below a sampling proportion of 1, on every row otherwise), then a fixed
// number of passes of rank selection, subtree crossover, mutation, evaluation by training accuracy
// and truncation to 1.2 times the initial population. The surviving trees, fittest first, form a
// ForestClassifier whose tree weights are their fitness. V writes "Growing initial forest..." with
// a bar over the trees, then "EA pass.." with a bar over the passes. The out-of-bag proportion is
// not used.
template <class T, unsigned N, bool V>
class EaForest : public ClassificationForestGrower<T> {
public:
    EaForest(tForestSettings settings, std::unique_ptr<PartitionTreeGrower<T>>&& treeGrower)
        : ClassificationForestGrower<T>(settings, std::move(treeGrower)) {}

    std::unique_ptr<Classifier<T>> getClassifier(const LabeledDataSet<T>& data) override;

    // The initial forest: "number-of-trees" trees grown in parallel, in the order they finished,
    // each with weight notEvaluated (each converted to its flat form on the thread that grew it).
    ea::tPopulation growInitialForest(const LabeledDataSet<T>& data) const;
};

#define TOVAN_EA_RUN_EXTERN(T)           \
    extern template class EaRun<T, 1u>; \
    extern template class EaRun<T, 16u>;
#define TOVAN_EA_FOREST_EXTERN(T, N, V) extern template class EaForest<T, N, V>;
TOVAN_EACH_LABEL_TYPE(TOVAN_EA_RUN_EXTERN)
TOVAN_EACH_LABEL_TYPE_AND_RUN_MODE(TOVAN_EA_FOREST_EXTERN)
#undef TOVAN_EA_RUN_EXTERN
#undef TOVAN_EA_FOREST_EXTERN

} // namespace koML
