#pragma once

#include "classifiers/ClassifierGrower.h"
#include "core/GrowerSettings.h"

#include <memory>

namespace koML {

// One-vs-one learning for the label types above bool: with K the number of values of the label
// attribute, one bool classifier per pair (i, j), j < i, in the order (1,0), (2,0), (2,1), (3,0), ...
// (derived column "f_" + i + "vs" + j: false for class i, true for class j), grown one after another
// by one bool grower built once from the grower settings, on the view's entries of the two classes
// only, each with weight 1, and combined into an OvoForestClassifier of dimension K. With V a line
// "<name of i> vs <name of j>..." comes before each pair's growing.
template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> learnOvoClassifier(const tGrowerSettings& settings, const LabeledDataSet<T>& data);

// The same with a bool grower at hand (shared by every run mode).
template <class T>
std::unique_ptr<Classifier<T>> learnOneVsOne(IClassifierGrower<bool>& grower, const LabeledDataSet<T>& data,
                                             bool verbose);

#define TOVAN_OVO_LEARNER_EXTERN(T)                                                                                \
    extern template std::unique_ptr<Classifier<T>> learnOneVsOne<T>(IClassifierGrower<bool>&, const LabeledDataSet<T>&, \
                                                                    bool);                                         \
    extern template std::unique_ptr<Classifier<T>> learnOvoClassifier<T, 1u, false>(const tGrowerSettings&,       \
                                                                                    const LabeledDataSet<T>&);     \
    extern template std::unique_ptr<Classifier<T>> learnOvoClassifier<T, 16u, false>(const tGrowerSettings&,      \
                                                                                     const LabeledDataSet<T>&);    \
    extern template std::unique_ptr<Classifier<T>> learnOvoClassifier<T, 16u, true>(const tGrowerSettings&,       \
                                                                                    const LabeledDataSet<T>&);
TOVAN_OVO_LEARNER_EXTERN(unsigned char)
TOVAN_OVO_LEARNER_EXTERN(unsigned short)
TOVAN_OVO_LEARNER_EXTERN(unsigned int)
TOVAN_OVO_LEARNER_EXTERN(unsigned long long)
#undef TOVAN_OVO_LEARNER_EXTERN

} // namespace koML
