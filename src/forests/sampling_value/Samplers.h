#pragma once

// The row samplers of the class-weighting and prototype-sampling forests: each takes a tree's copy
// of the training view over and returns the same object, refilled (or untouched), as the forest
// frame's samplers do (tTreeSampler). Each draws from its own per-thread random state.

#include "core/Instances.h"
#include "core/LabeledDataSet.h"

#include <cstddef>
#include <memory>

namespace koML {

// Refills the view so that every class carries the same total weight: with W the total and w_j the
// class weights of the incoming view and K the output attribute's number of values, every row of
// class j that stays weighs r_j = 1 / (w_j * (K * (1 / W))) in single precision, whatever it weighed
// before. One uniform draw u in [0, 1) per row, in order: the row stays when u < *rate (every row
// when the rate is NaN). A view without classes, or whose smallest class share w_j / W is 0 or NaN,
// is returned untouched without a draw.
template <class T>
std::unique_ptr<LabeledDataSet<T>> classWeightedSubsample(const float* rate, std::unique_ptr<LabeledDataSet<T>>&& view);

// Refills the view with prototypes. The rarest class a is the first of the smallest share w_c / W;
// a view without classes, or whose smallest share is 0 or NaN, is returned untouched without a
// draw. Every row, in order, draws u and is dropped when u > *rate; otherwise it is accepted when
// nothing is accepted yet or its class is a, and else when two accepted rows r1 and r2 (positions
// trunc(u1 (n - 1)) and trunc(u2 (n - 1)) among the n accepted so far, at most n - 1) pass the
// distance test: with D the sum of the input attributes' distances in single precision,
// D(r1, r2) < D(x, r1) and < D(x, r2), or r1 (r2) has another class than x and D(r1, r2) > D(x, r1)
// (D(x, r2)). Accepted rows keep their weights.
template <class T>
std::unique_ptr<LabeledDataSet<T>> prototypeSample(const float* rate, std::unique_ptr<LabeledDataSet<T>>&& view);

// The prototype sample below a rate of 1; at 1, above, or NaN the copy is returned whole.
template <class T>
std::unique_ptr<LabeledDataSet<T>> prototypeSampleBelowOne(const float* rate,
                                                           std::unique_ptr<LabeledDataSet<T>>&& view);

// The position of one of n accepted rows that a draw u in [0, 1) picks: trunc(u * (n - 1)) in
// single precision, clamped to n - 1 (past 2^24 rows n - 1 itself rounds, up to n, in single
// precision, so the product is never trusted to stay inside the list); 0 for n <= 1.
std::size_t prototypePosition(float u, std::size_t n);

TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(classWeightedSubsample)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(prototypeSample)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(prototypeSampleBelowOne)

} // namespace koML
