/*
 * Grows one bool classifier per pair of classes and combines them into a one-vs-one forest
 * classifier. learnOvoClassifier builds a single bool grower from the settings and hands it to
 * learnOneVsOne, which reuses it for every pair. For each pair, a BoolReduction derives a bool
 * label column and a sub-problem around it. A bool view then takes only the rows of the two
 * classes, and each grown classifier is stored at its pairIndex slot.
 */
#include "learners/OvoLearner.h"

#include "classifiers/OvoForestClassifier.h"
#include "core/FeatureTable.h"
#include "learners/BoolReduction.h"
#include "learners/GrowerFactory.h"

#include <iostream>
#include <string>
#include <vector>

namespace koML {

template <class T>
std::unique_ptr<Classifier<T>> learnOneVsOne(IClassifierGrower<bool>& grower, const LabeledDataSet<T>& data,
                                             bool verbose) {
    const tInputOutputFeatures& problem = *data.data;
    const std::uint64_t classCount = data.classCount();
    const BoolReduction reduction(problem);
    tPairwiseClassifiers pairs;
    pairs.dimension = classCount;
    // Fewer than two classes give no pair and no slot, so pairIndex is only asked about K of 2 or
    // more.
    pairs.classifiers.resize(classCount < 2 ? 0 : pairIndex(classCount, 0));
    for (std::uint64_t i = 1; i < classCount; ++i) {
        for (std::uint64_t j = 0; j < i; ++j) {
            if (verbose)
                std::cout << className<T>(*problem.output->attribute, i) << " vs "
                          << className<T>(*problem.output->attribute, j) << "..." << std::endl;
            // The column lives only while its classifier grows: no pair classifier refers to it.
            std::unique_ptr<Feature> column =
                reduction.makeLabelColumn("f_" + std::to_string(i) + "vs" + std::to_string(j));
            std::vector<bool>& labels = column->data.values<bool>();
            const tInputOutputFeatures subProblem = reduction.subProblem(*column);
            LabeledDataSet<bool> view(&subProblem);
            for (const tWeightedIndex& row : data.rows()) {
                // The label is compared as an integer with the class indices i and j.
                const std::uint64_t label = static_cast<std::uint64_t>(data.label(row.row));
                if (label != i && label != j) continue;
                // Class j maps to true and class i to false; with K = 3 and the pair (2, 1), rows
                // labelled 0 are skipped and enter neither the column nor the view.
                labels[row.row] = label == j;
                // Each kept row weighs 1, whatever its weight in the given view.
                view.addRow(row.row, 1.0f);
            }
            pairs.classifiers[pairIndex(i, j)] = grower.getClassifier(view);
        }
    }
    return makeOvoForestClassifier<T>(makeFeatureTable(problem), std::move(pairs));
}

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> learnOvoClassifier(const tGrowerSettings& settings, const LabeledDataSet<T>& data) {
    std::unique_ptr<IClassifierGrower<bool>> grower =
        makeClassifierGrower<bool, N, V>(settings);
    return learnOneVsOne<T>(*grower, data, V);
}

// Instances exist only for the four unsigned label types, in the three run modes (1, false), (16,
// false) and (16, true).
#define TOVAN_OVO_LEARNER_INSTANCE(T)                                                                         \
    template std::unique_ptr<Classifier<T>> learnOneVsOne<T>(IClassifierGrower<bool>&, const LabeledDataSet<T>&, \
                                                             bool);                                           \
    template std::unique_ptr<Classifier<T>> learnOvoClassifier<T, 1u, false>(const tGrowerSettings&,         \
                                                                             const LabeledDataSet<T>&);       \
    template std::unique_ptr<Classifier<T>> learnOvoClassifier<T, 16u, false>(const tGrowerSettings&,        \
                                                                              const LabeledDataSet<T>&);      \
    template std::unique_ptr<Classifier<T>> learnOvoClassifier<T, 16u, true>(const tGrowerSettings&,         \
                                                                             const LabeledDataSet<T>&);
TOVAN_OVO_LEARNER_INSTANCE(unsigned char)
TOVAN_OVO_LEARNER_INSTANCE(unsigned short)
TOVAN_OVO_LEARNER_INSTANCE(unsigned int)
TOVAN_OVO_LEARNER_INSTANCE(unsigned long long)

} // namespace koML
