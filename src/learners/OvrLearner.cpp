/*
 * Grows one bool classifier per class, each separating that class from all the others, and
 * combines them in class order into a one-vs-rest forest classifier. learnOvrClassifier builds one
 * bool grower from the settings and hands it to learnOneVsRest, which reuses it for every class.
 * For each class, a BoolReduction derives a bool label column and a sub-problem around it. The
 * bool view then copies every row of the given view.
 */
#include "learners/OvrLearner.h"

#include "classifiers/OvrForestClassifier.h"
#include "core/FeatureTable.h"
#include "learners/BoolReduction.h"
#include "learners/GrowerFactory.h"

#include <iostream>
#include <string>
#include <vector>

namespace koML {

template <class T>
std::unique_ptr<Classifier<T>> learnOneVsRest(IClassifierGrower<bool>& grower, const LabeledDataSet<T>& data,
                                              bool verbose) {
    const tInputOutputFeatures& problem = *data.data;
    const std::uint64_t classCount = data.classCount();
    const BoolReduction reduction(problem);
    std::vector<std::unique_ptr<Classifier<bool>>> classifiers;
    // One classifier per class, pushed at index i, so its position in the vector is the class
    // index.
    classifiers.reserve(classCount);
    for (std::uint64_t i = 0; i < classCount; ++i) {
        if (verbose) std::cout << className<T>(*problem.output->attribute, i) << " vs the rest..." << std::endl;
        // The column lives only while its classifier grows: no sub-classifier refers to it.
        std::unique_ptr<Feature> column = reduction.makeLabelColumn("f_" + std::to_string(i));
        std::vector<bool>& labels = column->data.values<bool>();
        // Every row of the view gets its label set, true only where the label equals i; with K = 3
        // and i = 1, rows labelled 0 and 2 read false.
        for (const tWeightedIndex& row : data.rows()) labels[row.row] = static_cast<std::uint64_t>(data.label(row.row)) == i;
        const tInputOutputFeatures subProblem = reduction.subProblem(*column);
        LabeledDataSet<bool> view(&subProblem);
        view.reserve(data.size());
        // Rows keep their original weights, unlike one-vs-one, which gives every kept row a weight
        // of 1.
        for (const tWeightedIndex& row : data.rows()) view.addRow(row);
        classifiers.push_back(grower.getClassifier(view));
    }
    return makeOvrForestClassifier<T>(makeFeatureTable(problem), std::move(classifiers));
}

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> learnOvrClassifier(const tGrowerSettings& settings, const LabeledDataSet<T>& data) {
    std::unique_ptr<IClassifierGrower<bool>> grower =
        makeClassifierGrower<bool, N, V>(settings);
    return learnOneVsRest<T>(*grower, data, V);
}

// Instances cover the four unsigned label types in the three run modes (1, false), (16, false) and
// (16, true).
#define TOVAN_OVR_LEARNER_INSTANCE(T)                                                                          \
    template std::unique_ptr<Classifier<T>> learnOneVsRest<T>(IClassifierGrower<bool>&, const LabeledDataSet<T>&, \
                                                              bool);                                           \
    template std::unique_ptr<Classifier<T>> learnOvrClassifier<T, 1u, false>(const tGrowerSettings&,          \
                                                                             const LabeledDataSet<T>&);        \
    template std::unique_ptr<Classifier<T>> learnOvrClassifier<T, 16u, false>(const tGrowerSettings&,         \
                                                                              const LabeledDataSet<T>&);       \
    template std::unique_ptr<Classifier<T>> learnOvrClassifier<T, 16u, true>(const tGrowerSettings&,          \
                                                                             const LabeledDataSet<T>&);
TOVAN_OVR_LEARNER_INSTANCE(unsigned char)
TOVAN_OVR_LEARNER_INSTANCE(unsigned short)
TOVAN_OVR_LEARNER_INSTANCE(unsigned int)
TOVAN_OVR_LEARNER_INSTANCE(unsigned long long)

} // namespace koML
