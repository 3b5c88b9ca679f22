/*
 * Finds the best value-set split of a nominal feature under the distribution-normalised score. It
 * reads the feature's value count and draws a class, then writes the node's class exponents into
 * the thread's split scratch and hands them to valueSetSearch through tDistArithmetic.
 */
#include "growers/distribution/DistSplitters.h"

#include "core/Instances.h"
#include "core/Random.h"
#include "growers/distribution/DistScore.h"
#include "growers/common/ValueSetSearch.h"

namespace koML {

template <class T, class D>
std::optional<tSplitCandidate> DistUnorderedSplitter1D<T, D>::findSplit(tSplitSearchInput<T> input) const {
    const LabeledDataSet<T>& view = *input.data;
    const std::size_t valueCount = view.data->inputs[input.featureIndex]->attributeData().valueCount();
    const std::size_t classCount = view.classCount();
    // One draw per call, also when the call ends without a candidate.
    const std::uint64_t drawnClass = randomInt(0, static_cast<std::uint64_t>(classCount) - 1);
    if (valueCount < 2 || classCount == 0) return std::nullopt;
    // classExponents rewrites this scratch on every call, so nothing from an earlier node is
    // reused.
    std::vector<float>& exponents = threadSplitScratch().exponents;
    classExponents(view, exponents);
    return valueSetSearch<T, D>(input, valueCount, classCount, drawnClass, tDistArithmetic{exponents.data()});
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_AND_CODE_TYPE(DistUnorderedSplitter1D)

} // namespace koML
