#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace koML {

// Entropy in bits of class weights with shares w_c / total (division); 0 when no share is above 0.
inline float entropyOfWeights(const float* weights, std::size_t classCount, float total) {
    float h = 0.0f;
    for (std::size_t c = 0; c < classCount; ++c) {
        const float p = weights[c] / total;
        if (p > 0.0f) h -= p * std::log2(p);
    }
    return h;
}

// Entropy in bits of class weights with shares w_c * (1 / total) (one division per side).
inline float entropyOfWeightsByReciprocal(const float* weights, std::size_t classCount, float total) {
    const float inverse = 1.0f / total;
    float h = 0.0f;
    for (std::size_t c = 0; c < classCount; ++c) {
        const float p = weights[c] * inverse;
        if (p > 0.0f) h -= p * std::log2(p);
    }
    return h;
}

// A node's class entropy with shares w_c * (1 / total), as entropyOfWeightsByReciprocal, except that
// a node whose whole weight lies in one class has entropy 0: its share w * (1 / w) can round below 1
// and would leave a pure node a small positive entropy, and so splittable.
inline float nodeEntropyByReciprocal(const float* weights, std::size_t classCount, float total) {
    for (std::size_t c = 0; c < classCount; ++c)
        if (weights[c] == total) return 0.0f;
    return entropyOfWeightsByReciprocal(weights, classCount, total);
}

// The weighted class entropy of two sides over the whole: (wFirst * H(first) + wSecond * H(second))
// / whole, each side's shares w_c / (its weight) by division.
inline float weightedSidesEntropy(const float* first, float wFirst, const float* second, float wSecond, float whole,
                                  std::size_t classCount) {
    return (wFirst * entropyOfWeights(first, classCount, wFirst) +
            wSecond * entropyOfWeights(second, classCount, wSecond)) /
           whole;
}

// The arithmetic of the searches that score by division alike while scanning a sample and for the
// node's reported score (the greedy value-set search, the histogram grower's interval search).
struct tDividedSidesArithmetic {
    static float sampleScore(const float* first, float wFirst, const float* second, float wSecond, float whole,
                             std::size_t classCount) {
        return weightedSidesEntropy(first, wFirst, second, wSecond, whole, classCount);
    }
    static float nodeScore(const float* first, float wFirst, const float* second, float wSecond, float whole,
                           std::size_t classCount) {
        return weightedSidesEntropy(first, wFirst, second, wSecond, whole, classCount);
    }
};

// The score of one proposed two-way split from the class weights of its sides: W1 = the sum of the
// first side's weights, W2 = whole - W1 (the second side's weights are not summed into it), and
// weightedSidesEntropy over them. No score unless W1 > 0 and W2 > 0, and unless the second side
// holds weight of its own: a side on which no row (of positive weight) fell never counts as one,
// whatever rounding residue whole - W1 leaves.
inline std::optional<float> twoSidedScore(const float* first, const float* second, std::size_t classCount,
                                          float whole) {
    float wFirst = 0.0f;
    bool secondHeld = false;
    for (std::size_t c = 0; c < classCount; ++c) {
        wFirst += first[c];
        secondHeld = secondHeld || second[c] > 0.0f;
    }
    const float wSecond = whole - wFirst;
    if (!(wFirst > 0.0f && wSecond > 0.0f && secondHeld)) return std::nullopt;
    return weightedSidesEntropy(first, wFirst, second, wSecond, whole, classCount);
}

// A non-negative float count (already rounded up or down by the caller) as an unsigned count:
// NaN and values not above 0 give 0, values beyond the range give the largest count.
inline std::uint64_t clampToCount(float x) {
    if (!(x > 0.0f)) return 0;
    if (x >= 18446744073709551616.0f) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(x);
}

} // namespace koML
