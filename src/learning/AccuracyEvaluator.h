#pragma once

#include "classifiers/Classifier.h"
#include "core/LabeledDataSet.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace koML {

// A classifier to score and the view whose rows it is scored on; neither is owned or changed.
template <class T>
struct tAccuracyEvaluatorInput {
    const Classifier<T>* classifier;
    const LabeledDataSet<T>* data;
};

// The rows of one true class that the classifier labels correctly and wrongly. The counters are
// shared by the tasks of an evaluation and only ever advanced by atomic increments.
struct tClassAccuracy {
    std::atomic<std::uint64_t> correct{0};
    std::atomic<std::uint64_t> wrong{0};
};

// Per-class counts of correct and wrong predictions: K records, K the number of values of the
// output attribute, record c for the rows whose true label is c. Every row of the view counts 1,
// whatever its weight; a predicted label of K or more counts as wrong for the row's class. The rows
// are predicted in parallel in a task arena of N threads; the counts do not depend on how.
// A numerical output ends the program with "Output feature type must be nominal."; a row whose
// label is not below K (impossible for views made from the metadata) ends it with a message.
template <class T, unsigned N = 16u>
class AccuracyEvaluator {
public:
    std::vector<tClassAccuracy> exec(tAccuracyEvaluatorInput<T> input) const;
};

// The same counts, row after row on the calling thread (for callers that are already parallel).
template <class T>
std::vector<tClassAccuracy> countAccuracy(tAccuracyEvaluatorInput<T> input);
template <class T>
std::vector<tClassAccuracy> countAccuracy(const Classifier<T>& classifier, const LabeledDataSet<T>& data) {
    return countAccuracy<T>(tAccuracyEvaluatorInput<T>{&classifier, &data});
}

// The same counts from labels already predicted: entry i of `predicted` is the label predicted for
// entry i of the view's row list.
template <class T>
std::vector<tClassAccuracy> countPredictedAccuracy(const LabeledDataSet<T>& data, const std::vector<T>& predicted);

#define TOVAN_ACCURACY_EVALUATOR_EXTERN(T)         \
    extern template class AccuracyEvaluator<T, 16u>; \
    extern template std::vector<tClassAccuracy> countAccuracy<T>(tAccuracyEvaluatorInput<T>); \
    extern template std::vector<tClassAccuracy> countPredictedAccuracy<T>(const LabeledDataSet<T>&, \
                                                                          const std::vector<T>&);
TOVAN_ACCURACY_EVALUATOR_EXTERN(bool)
TOVAN_ACCURACY_EVALUATOR_EXTERN(unsigned char)
TOVAN_ACCURACY_EVALUATOR_EXTERN(unsigned short)
TOVAN_ACCURACY_EVALUATOR_EXTERN(unsigned int)
TOVAN_ACCURACY_EVALUATOR_EXTERN(unsigned long long)
#undef TOVAN_ACCURACY_EVALUATOR_EXTERN

} // namespace koML
