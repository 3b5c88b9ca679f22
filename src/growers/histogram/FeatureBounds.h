#pragma once

#include "core/DataValue.h"

namespace koML {

// The bounds of one input feature within one node of the histogram tree grower. For an ordered
// attribute with bounds, the interval [lower, upper]: at the root the attribute's {minimum, maximum},
// narrowed by every split on the feature (the first child takes the threshold as its upper bound,
// the second as its lower bound). Every other attribute has no interval.
struct tFeatureBounds {
    bool interval = false;
    DataValue lower;
    DataValue upper;
};

} // namespace koML
