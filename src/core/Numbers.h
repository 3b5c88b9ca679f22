#pragma once

#include <limits>
#include <string>

namespace koML {

// True when a double lies within the float range, the largest float included (NaN and the
// infinities do not).
inline bool withinFloatRange(double value) {
    constexpr double largest = std::numeric_limits<float>::max();
    return value >= -largest && value <= largest;
}

// True when a double rounds to a finite float (round to nearest): within the float range, or
// beyond the largest float by less than half its step, from where it rounds to the largest float.
// NaN and the infinities do not.
inline bool roundsToFiniteFloat(double value) {
    constexpr double limit = 0x1.ffffffp127; // the largest float plus half a step: rounds to infinity
    return value > -limit && value < limit;
}

// A double as a float: the nearest float within the float range, and beyond it the infinity of the
// value's sign instead of an undefined conversion. NaN stays NaN.
inline float saturatedFloat(double value) {
    constexpr double largest = std::numeric_limits<float>::max();
    if (value > largest) return std::numeric_limits<float>::infinity();
    if (value < -largest) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// A number as messages and tables show it: as an output stream in the classic locale writes it
// with `digits` significant digits (by default 6, the stream's own default: a float read from 0.7
// shows as 0.7).
std::string figureText(double value, int digits = 6);

} // namespace koML
