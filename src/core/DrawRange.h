#pragma once

#include <cmath>
#include <limits>

namespace koML {

// (b - a) * u + a in V: the point a share u of the way from a to b. When b - a overflows V (finite
// bounds of opposite signs far apart, as -3e38 and 3e38 in float), the point is taken by halves,
// ((b/2 - a/2) * u + a/2) * 2, which stays between a and b instead of becoming infinite or NaN.
// Halving is exact there: both bounds are far above the smallest normal numbers.
template <class V>
V pointBetween(V a, V b, V u) {
    const V difference = b - a;
    if (std::isfinite(difference) || !std::isfinite(a) || !std::isfinite(b)) return difference * u + a;
    const V half = a * V(0.5);
    return ((b * V(0.5) - half) * u + half) * V(2);
}

// The range a random threshold of a node is drawn from: it starts reversed at the attribute's bounds
// (lo at the maximum, hi at the minimum) and widens over the node's values, so that it spans the
// node's values and never shrinks past the bounds. Only finite values widen it: every finite
// threshold already puts NaN and +inf on the second side and -inf on the first, and an infinite end
// would make every draw infinite or NaN. A +inf value moves hi one step up (to the next value of V),
// so that some draw can put it apart from the largest finite value.
template <class V>
class tDrawRange {
public:
    tDrawRange(V minimum, V maximum) : lo(maximum), hi(minimum) {}

    // The range widened over every value that forEach(f) hands to f. The plain smallest and largest
    // values are taken first; only when one of them is infinite are the values gone over again,
    // keeping the infinities out.
    template <class ForEach>
    static tDrawRange over(V minimum, V maximum, ForEach&& forEach) {
        tDrawRange range(minimum, maximum);
        forEach([&range](V value) {
            if (value < range.lo) range.lo = value; // NaN compares false and is left out
            if (value > range.hi) range.hi = value;
        });
        if (std::isfinite(range.lo) && std::isfinite(range.hi)) return range;
        range = tDrawRange(minimum, maximum);
        forEach([&range](V value) { range.widen(value); });
        return range;
    }

    void widen(V value) {
        if (std::isfinite(value)) {
            if (value < lo) lo = value;
            if (value > hi) hi = value;
        } else if (value > V(0)) {
            aboveAll = true;
        }
    }

    V low() const { return lo; }
    V high() const {
        return aboveAll && hi < std::numeric_limits<V>::max() ? std::nextafter(hi, std::numeric_limits<V>::infinity())
                                                              : hi;
    }
    // The threshold a share u (0 <= u < 1) of the way from low() to high().
    V at(V u) const { return pointBetween(low(), high(), u); }

private:
    V lo;
    V hi;
    bool aboveAll = false;
};

} // namespace koML
