/*
 * Sizes a node's feature sample: 7 features at proportion 0.5 give ceil(3.5) = 4.
 */
#include "growers/common/GrowingFrame.h"

#include "growers/common/SplitScore.h"

#include <cmath>

namespace koML {

std::uint64_t featureSampleSize(std::size_t featureCount, float proportion) {
    return clampToCount(std::ceil(static_cast<float>(featureCount) * proportion));
}

} // namespace koML
