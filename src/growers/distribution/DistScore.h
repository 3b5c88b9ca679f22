#pragma once

#include "core/LabeledDataSet.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace koML {

// The distribution-normalised split score. Every class share of a child is first raised through a
// per-class exponent computed from the node being split, so that a child whose share of class c
// equals the node's share gets the transformed share 1 - 1/K whatever that share is; the score is
// the children's weighted entropy of the transformed shares. All arithmetic is single precision,
// every operation rounded by itself.

// The class exponents of a node: k_c = logf(1 / K) / logf(1 - P_c) with P_c = w_c * (1 / W), from
// the view's stored class count, class weights and total weight (written into `exponents`). A class
// absent from the node gets -inf, a class holding the whole weight +0.
template <class T>
void classExponents(const LabeledDataSet<T>& view, std::vector<float>& exponents) {
    const std::size_t classCount = view.classCount();
    const float logInverseCount = std::log(1.0f / static_cast<float>(classCount));
    const float inverseTotal = 1.0f / view.total();
    exponents.resize(classCount);
    for (std::size_t c = 0; c < classCount; ++c)
        exponents[c] = logInverseCount / std::log(1.0f - view.classWeight(c) * inverseTotal);
}

// The distribution-normalised entropy of one child of weight `weight` (> 0): with p_c = v_c * (1 /
// weight) and q_c = 1 - powf(1 - p_c, k_c), -sum of log2f(q_c) * q_c over the classes with q_c > 0.
inline float distNormalisedEntropy(const float* classWeights, float weight, const float* exponents,
                                   std::size_t classCount) {
    const float inverse = 1.0f / weight;
    float h = 0.0f;
    for (std::size_t c = 0; c < classCount; ++c) {
        const float q = 1.0f - std::pow(1.0f - classWeights[c] * inverse, exponents[c]);
        if (q > 0.0f) h -= std::log2(q) * q;
    }
    return h;
}

// The weighted distribution-normalised entropy of two children, W2 * H2 + W1 * H1 (each product
// rounded, then added), not yet divided by the node weight.
inline float distWeightedEntropies(const float* first, float wFirst, const float* second, float wSecond,
                                   const float* exponents, std::size_t classCount) {
    return wSecond * distNormalisedEntropy(second, wSecond, exponents, classCount) +
           wFirst * distNormalisedEntropy(first, wFirst, exponents, classCount);
}

// The split score of a cut over the node weight N: distWeightedEntropies / N.
inline float distSplitScore(const float* first, float wFirst, const float* second, float wSecond,
                            const float* exponents, std::size_t classCount, float nodeWeight) {
    return distWeightedEntropies(first, wFirst, second, wSecond, exponents, classCount) / nodeWeight;
}

// The arithmetic of both distribution-normalised searches (HistogramSearch.h, ValueSetSearch.h):
// while scanning, the score over the scanned weight times its reciprocal; the reported score over
// the node's total by true division.
struct tDistArithmetic {
    const float* exponents;
    float sampleScore(const float* first, float wFirst, const float* second, float wSecond, float whole,
                      std::size_t classCount) const {
        return distWeightedEntropies(first, wFirst, second, wSecond, exponents, classCount) * (1.0f / whole);
    }
    float nodeScore(const float* first, float wFirst, const float* second, float wSecond, float whole,
                    std::size_t classCount) const {
        return distSplitScore(first, wFirst, second, wSecond, exponents, classCount, whole);
    }
};

} // namespace koML
