/*
 * Finds a threshold for a float or double feature by a histogram search: the bounds come from the
 * feature's attribute, and the shared search bins the sampled rows between them and scores each
 * cut with the greedy arithmetic below. The arithmetic scores a cut two ways: by the reciprocal of
 * the whole while scanning the sample, and by division for the node's reported score, so the two
 * passes can differ in the last bit. Every other value type ends the program.
 */
#include "growers/common/OrderedSplitter1D.h"

#include "core/Instances.h"
#include "core/Terminal.h"
#include "growers/common/AttributeBounds.h"
#include "growers/common/HistogramSearch.h"

#include <string>
#include <type_traits>

namespace koML {

namespace {

// Weighted entropy of two sides, shares by reciprocal: over the sample's weight times its
// reciprocal, over the node's total by division.
struct tGreedyHistogramArithmetic {
    // The sum is not yet normalised by the whole; a side of weight 0 adds 0, since its NaN shares
    // fail the entropy's p > 0 test.
    static float sides(const float* first, float wFirst, const float* second, float wSecond, std::size_t classCount) {
        return wFirst * entropyOfWeightsByReciprocal(first, classCount, wFirst) +
               wSecond * entropyOfWeightsByReciprocal(second, classCount, wSecond);
    }
    // Multiplies by the reciprocal here, but nodeScore divides.
    static float sampleScore(const float* first, float wFirst, const float* second, float wSecond, float whole,
                             std::size_t classCount) {
        return sides(first, wFirst, second, wSecond, classCount) * (1.0f / whole);
    }
    static float nodeScore(const float* first, float wFirst, const float* second, float wSecond, float whole,
                           std::size_t classCount) {
        return sides(first, wFirst, second, wSecond, classCount) / whole;
    }
};

template <class T, class D>
std::optional<tSplitCandidate> searchThreshold(const tSplitterInput<T>& input) {
    // The bounds come from the attribute data, not from the node's rows.
    const auto [min, max] = attributeBounds<D>(input.data->data->inputs[input.featureIndex]->attributeData());
    return histogramThresholdSearch<T, D, orderedBinCount, orderedLastCut>(input, min, max,
                                                                          tGreedyHistogramArithmetic{});
}

} // namespace

template <class T, class D>
std::optional<tSplitCandidate> OrderedSplitter1D<T, D>::findSplit(tSplitterInput<T> input) const {
    if constexpr (std::is_floating_point_v<D>) {
        return searchThreshold<T, D>(input);
    } else {
        // The else branch is still built, because the class is instantiated for every value type.
        koTerminal::exitProgram("OrderedSplitter1D, unsupported data type: " +
                                std::to_string(static_cast<unsigned>(dataTypeIdOf<D>)));
    }
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_AND_VALUE_TYPE(OrderedSplitter1D)

} // namespace koML
