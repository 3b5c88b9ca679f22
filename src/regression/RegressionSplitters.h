#pragma once

#include "core/DataType.h"
#include "trees/PartitionTree.h"
#include "regression/ValuedDataSet.h"
#include "core/Instances.h"

#include <array>
#include <cstddef>
#include <optional>

namespace koML {

// A split search of the regression grower: the node's view and a feature index in, one candidate
// (or none) out. Entry i of a search table serves data type id i.
template <class R>
using tRegressionSplitSearch = std::optional<tSplitCandidate> (*)(const ValuedDataSet<R>& data, std::size_t featureIndex);
template <class R>
using tRegressionSplitSearchTable = std::array<tRegressionSplitSearch<R>, dataTypeCount>;

// The candidate score of a split: with n, M2 and W the unweighted row count, the unweighted sum of
// squared target deviations and the weight sum of each side, and W the node's total weight,
// (W1 * M2_1 / (n1 - 1) + W2 * M2_2 / (n2 - 1)) / W, a side with fewer than 2 rows adding nothing.
// Computed in double, returned as float. Lower is better.
//
// Neither search optimises: each draws one random split and scores it. A split that leaves one
// side without rows is no candidate (the search returns nothing), so the grower never makes an
// empty leaf.

// Ordered features of type f32 or f64 (F): a threshold t = (hi - lo) * u + lo, u uniform in [0, 1)
// in F's precision, between the node's smallest and largest value (taken by halves where hi - lo
// would overflow, tDrawRange); rows with x < t form the first side, all others (x >= t, NaN) the
// second. NaN values and the infinities take no part in finding hi and lo.
template <class R>
struct RdOrdRegSplitter {
    template <class F>
    static std::optional<tSplitCandidate> findSplit(const ValuedDataSet<R>& data, std::size_t featureIndex);
};

// Unordered (nominal) features of type bool or unsigned (V): a random set of the attribute's K value
// codes (each code kept with probability 1/2, K float draws in code order); rows whose code is in
// the set form the second side. A code at or beyond K counts as not in the set.
template <class R>
struct RdUnordRegSplitter {
    template <class V>
    static std::optional<tSplitCandidate> findSplit(const ValuedDataSet<R>& data, std::size_t featureIndex);
};

// The grower's search tables. Ordered: no candidate for void, f32 and f64 searched, and the ids 1
// to 9 end the program with "RdOrdRegSplitter, unsupported data type: " + id. Unordered: bool and
// the unsigned types searched, every other id gives no candidate.
template <class R>
const tRegressionSplitSearchTable<R>& orderedRegressionSearchTable();
template <class R>
const tRegressionSplitSearchTable<R>& unorderedRegressionSearchTable();

// The score of two sides, as above (exposed for its tests).
struct tRegressionSideStatistics {
    double count = 0.0;
    double mean = 0.0;
    double m2 = 0.0;
    float weight = 0.0f;

    void add(double target, float rowWeight) {
        count += 1.0;
        const double delta = target - mean;
        mean += delta / count;
        m2 += (target - mean) * delta;
        weight += rowWeight;
    }
};
float regressionSplitScore(const tRegressionSideStatistics& first, const tRegressionSideStatistics& second,
                           float totalWeight);

TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE(orderedRegressionSearchTable)
TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE(unorderedRegressionSearchTable)

#define TOVAN_REGRESSION_SEARCH_EXTERN(R)                                                                          \
    extern template std::optional<tSplitCandidate> RdOrdRegSplitter<R>::findSplit<float>(const ValuedDataSet<R>&,  \
                                                                                         std::size_t);             \
    extern template std::optional<tSplitCandidate> RdOrdRegSplitter<R>::findSplit<double>(const ValuedDataSet<R>&, \
                                                                                          std::size_t);            \
    extern template std::optional<tSplitCandidate> RdUnordRegSplitter<R>::findSplit<bool>(const ValuedDataSet<R>&, \
                                                                                          std::size_t);            \
    extern template std::optional<tSplitCandidate> RdUnordRegSplitter<R>::findSplit<unsigned char>(                \
        const ValuedDataSet<R>&, std::size_t);                                                                     \
    extern template std::optional<tSplitCandidate> RdUnordRegSplitter<R>::findSplit<unsigned short>(               \
        const ValuedDataSet<R>&, std::size_t);                                                                     \
    extern template std::optional<tSplitCandidate> RdUnordRegSplitter<R>::findSplit<unsigned int>(                 \
        const ValuedDataSet<R>&, std::size_t);                                                                     \
    extern template std::optional<tSplitCandidate> RdUnordRegSplitter<R>::findSplit<unsigned long long>(           \
        const ValuedDataSet<R>&, std::size_t);
TOVAN_REGRESSION_SEARCH_EXTERN(float)
TOVAN_REGRESSION_SEARCH_EXTERN(double)
#undef TOVAN_REGRESSION_SEARCH_EXTERN

} // namespace koML
