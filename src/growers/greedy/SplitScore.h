#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace koML {

// Entropy in bits of class shares, in single precision: -sum p log2 p over the shares above 0.
inline float entropyOfShares(const float* shares, std::size_t classCount) {
    float h = 0.0f;
    for (std::size_t c = 0; c < classCount; ++c)
        if (shares[c] > 0.0f) h -= shares[c] * std::log2(shares[c]);
    return h;
}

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

// A non-negative float count (already rounded up or down by the caller) as an unsigned count:
// NaN and values not above 0 give 0, values beyond the range give the largest count.
inline std::uint64_t clampToCount(float x) {
    if (!(x > 0.0f)) return 0;
    if (x >= 18446744073709551616.0f) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(x);
}

} // namespace koML
