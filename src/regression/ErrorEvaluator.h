#pragma once

#include "core/ErrorEvaluation.h"
#include "regression/Regressor.h"
#include "regression/ValuedDataSet.h"

namespace koML {

// What to evaluate: a regressor (not owned) and the view whose rows it is scored on (not owned).
template <class R>
struct tErrorEvaluatorInput {
    const Regressor<R>* regressor;
    const ValuedDataSet<R>* data;
};

// The error figures of a regressor on the rows of a view (n rows, weights w, total weight W, k input
// features). Per row: ŷ the prediction and y the target, both as float; e = (ŷ - y) * w.
//   mse   = mean of e²; mae = mean of |e| (means over the rows, not over the weights)
//   r2    = 1 - mse / sst, with sst the mean of ((y - ȳ) * w)² and ȳ the weighted mean of all the
//           targets (computed in a pass after the predictions); NaN when sst is 0 or there are no rows;
//           the quotient is taken in double, so it is finite also where mse is beyond the float range
//   r2Adjusted = 1 - ((W - 1) / (W - 1 - k)) * (mse / sst); NaN when W - 1 - k is not above 0
//   rmsle = sqrt(mean of ln((y + 1) / (ŷ + 1))²), unweighted; NaN when some y or ŷ is at or below -1
// No rows give (0, 0, NaN, NaN, 0). The figures depend only on the rows and their order.

// On the calling thread, rows in list order.
template <class R>
tErrorEvaluation evaluateErrors(tErrorEvaluatorInput<R> input);

// The same figures, with the predictions made in parallel in a task arena of concurrency N (a
// regressor with a compiled form walks it over the view's columns in blocks of rows instead); the
// result is identical to evaluateErrors on the same rows, whatever the thread timing.
template <class R, unsigned N>
class ErrorEvaluator {
public:
    tErrorEvaluation exec(tErrorEvaluatorInput<R> input) const;
};

extern template tErrorEvaluation evaluateErrors<float>(tErrorEvaluatorInput<float>);
extern template tErrorEvaluation evaluateErrors<double>(tErrorEvaluatorInput<double>);
extern template class ErrorEvaluator<float, 16u>;
extern template class ErrorEvaluator<double, 16u>;

} // namespace koML
