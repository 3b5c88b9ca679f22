#pragma once

#include "classifiers/Classifier.h"
#include "core/JsonFwd.h"
#include "core/LabeledDataSet.h"

#include <memory>

namespace koML {

// The single entry into classification learning. For bool labels the configured forest is grown
// directly; for the other label types "reduction-strategy" chooses "none" (one multi-class forest),
// "one-vs-rest" or "one-vs-one". A missing or non-string strategy, any other name ("Unknown
// reduction strategy: " + name) and every error of the grower settings end the program before any
// tree is grown. N is the task-arena concurrency of the growing (1 or 16), V verbose output
// (progress bars and, for the reductions, one line per sub-problem). The view is only read.
template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> learnClassifier(const rapidjson::Value& learnerSettings, const LabeledDataSet<T>& data);

// Learning without reduction: builds the grower from "grower-settings", grows one classifier on the
// view and destroys the grower (its tree grower included).
template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> learnPlainClassifier(const rapidjson::Value& learnerSettings,
                                                    const LabeledDataSet<T>& data);

#define TOVAN_LEARN_CLASSIFIER_EXTERN_NV(T, N, V)                                                           \
    extern template std::unique_ptr<Classifier<T>> learnClassifier<T, N, V>(const rapidjson::Value&,        \
                                                                            const LabeledDataSet<T>&);      \
    extern template std::unique_ptr<Classifier<T>> learnPlainClassifier<T, N, V>(const rapidjson::Value&,   \
                                                                                 const LabeledDataSet<T>&);
#define TOVAN_LEARN_CLASSIFIER_EXTERN(T)             \
    TOVAN_LEARN_CLASSIFIER_EXTERN_NV(T, 1u, false)  \
    TOVAN_LEARN_CLASSIFIER_EXTERN_NV(T, 16u, false) \
    TOVAN_LEARN_CLASSIFIER_EXTERN_NV(T, 16u, true)
TOVAN_LEARN_CLASSIFIER_EXTERN(bool)
TOVAN_LEARN_CLASSIFIER_EXTERN(unsigned char)
TOVAN_LEARN_CLASSIFIER_EXTERN(unsigned short)
TOVAN_LEARN_CLASSIFIER_EXTERN(unsigned int)
TOVAN_LEARN_CLASSIFIER_EXTERN(unsigned long long)
#undef TOVAN_LEARN_CLASSIFIER_EXTERN
#undef TOVAN_LEARN_CLASSIFIER_EXTERN_NV

} // namespace koML
