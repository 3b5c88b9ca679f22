#pragma once

#include <limits>

namespace koML {

// True when a double lies within the float range, the largest float included (NaN and the
// infinities do not).
inline bool withinFloatRange(double value) {
    constexpr double largest = std::numeric_limits<float>::max();
    return value >= -largest && value <= largest;
}

// A double as a float: the nearest float within the float range, and beyond it the infinity of the
// value's sign instead of an undefined conversion. NaN stays NaN.
inline float saturatedFloat(double value) {
    constexpr double largest = std::numeric_limits<float>::max();
    if (value > largest) return std::numeric_limits<float>::infinity();
    if (value < -largest) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

} // namespace koML
