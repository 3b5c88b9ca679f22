#pragma once

#include "classifiers/ClassifierGrower.h"
#include "core/GrowerSettings.h"

#include <memory>

namespace koML {

// One-vs-rest learning for the label types above bool: with K the number of values of the label
// attribute, one bool classifier per class i (derived column "f_" + i: true where the label is i),
// grown one after another by one bool grower built once from the grower settings, on every entry of
// the view with its own weight, and combined in class order into an OvrForestClassifier. With V a
// line "<value name> vs the rest..." comes before each class's growing.
template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> learnOvrClassifier(const tGrowerSettings& settings, const LabeledDataSet<T>& data);

// The same with a bool grower at hand (shared by every run mode).
template <class T>
std::unique_ptr<Classifier<T>> learnOneVsRest(IClassifierGrower<bool>& grower, const LabeledDataSet<T>& data,
                                              bool verbose);

#define TOVAN_OVR_LEARNER_EXTERN(T)                                                                                 \
    extern template std::unique_ptr<Classifier<T>> learnOneVsRest<T>(IClassifierGrower<bool>&, const LabeledDataSet<T>&, \
                                                                     bool);                                         \
    extern template std::unique_ptr<Classifier<T>> learnOvrClassifier<T, 1u, false>(const tGrowerSettings&,        \
                                                                                    const LabeledDataSet<T>&);      \
    extern template std::unique_ptr<Classifier<T>> learnOvrClassifier<T, 16u, false>(const tGrowerSettings&,       \
                                                                                     const LabeledDataSet<T>&);     \
    extern template std::unique_ptr<Classifier<T>> learnOvrClassifier<T, 16u, true>(const tGrowerSettings&,        \
                                                                                    const LabeledDataSet<T>&);
TOVAN_OVR_LEARNER_EXTERN(unsigned char)
TOVAN_OVR_LEARNER_EXTERN(unsigned short)
TOVAN_OVR_LEARNER_EXTERN(unsigned int)
TOVAN_OVR_LEARNER_EXTERN(unsigned long long)
#undef TOVAN_OVR_LEARNER_EXTERN

} // namespace koML
