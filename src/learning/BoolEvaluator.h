#pragma once

#include "classifiers/Classifier.h"
#include "core/LabeledDataSet.h"

#include <vector>

namespace koML {

// A classifier, the view whose rows it scores (neither owned nor changed) and the class that
// counts as positive.
template <class T>
struct tBoolEvaluatorInput {
    const Classifier<T>* classifier;
    const LabeledDataSet<T>* data;
    T positiveLabel;
};

// One scored row: whether its true label is the positive label, and the positive class's share
// of the classifier's class weights for it.
struct tBoolEvaluation {
    bool positive = false;
    float score = 0.0f;
};

// One record per entry of the view's row list, in that order (row weights are ignored). The score
// is the distribution's entry at the positive label over the sum of its K entries, in single
// precision. A distribution that gives no evidence (a sum that is zero, negative or NaN, or a
// share that is not finite) scores 1/K; a positive label at or beyond K has no weight and scores
// 0. Rows are scored in parallel in a task arena of N threads.
template <class T, unsigned N = 16u>
class BoolEvaluator {
public:
    std::vector<tBoolEvaluation> exec(tBoolEvaluatorInput<T> input) const;
};

// The same records from the rows' class weights, already computed: entry i of `distributions`
// belongs to entry i of the view's row list.
template <class T>
std::vector<tBoolEvaluation> evaluateDistributions(const LabeledDataSet<T>& data,
                                                   const std::vector<tClassWeights>& distributions, T positiveLabel);

#define TOVAN_BOOL_EVALUATOR_EXTERN(T)           \
    extern template class BoolEvaluator<T, 16u>; \
    extern template class BoolEvaluator<T, 1u>;  \
    extern template std::vector<tBoolEvaluation> evaluateDistributions<T>(const LabeledDataSet<T>&, \
                                                                          const std::vector<tClassWeights>&, T);
TOVAN_BOOL_EVALUATOR_EXTERN(bool)
TOVAN_BOOL_EVALUATOR_EXTERN(unsigned char)
TOVAN_BOOL_EVALUATOR_EXTERN(unsigned short)
TOVAN_BOOL_EVALUATOR_EXTERN(unsigned int)
TOVAN_BOOL_EVALUATOR_EXTERN(unsigned long long)
#undef TOVAN_BOOL_EVALUATOR_EXTERN

} // namespace koML
