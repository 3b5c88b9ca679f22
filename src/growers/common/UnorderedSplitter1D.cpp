/*
 * Draws one class and hands the shared value-set search the feature's code count, the node's class
 * count and the divided-sides arithmetic. That arithmetic scores the cuts over the sample and the
 * chosen set over the node alike.
 */
#include "growers/common/UnorderedSplitter1D.h"

#include "core/Instances.h"
#include "core/Random.h"
#include "growers/common/SplitScore.h"
#include "growers/common/ValueSetSearch.h"

namespace koML {

template <class T, class D>
std::optional<tSplitCandidate> UnorderedSplitter1D<T, D>::findSplit(tSplitterInput<T> input) const {
    const LabeledDataSet<T>& view = *input.data;
    const std::size_t valueCount = view.data->inputs[input.featureIndex]->attributeData().valueCount();
    const std::size_t classCount = view.classCount();
    // One draw per call, also when the call ends without a candidate.
    const std::uint64_t drawnClass = randomInt(0, static_cast<std::uint64_t>(classCount) - 1);
    // With fewer than two codes the search would try no cut.
    if (valueCount < 2 || classCount == 0) return std::nullopt;
    return valueSetSearch<T, D>(input, valueCount, classCount, drawnClass, tDividedSidesArithmetic{});
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_AND_CODE_TYPE(UnorderedSplitter1D)

} // namespace koML
