/*
 * Finds a threshold for a float or double feature in the distribution-normalised grower by the
 * same histogram search as the greedy splitter. Here the arithmetic reads per-class exponents from
 * this thread's scratch.
 */
#include "growers/distribution/DistSplitters.h"

#include "core/Instances.h"
#include "core/Terminal.h"
#include "growers/distribution/DistScore.h"
#include "growers/common/AttributeBounds.h"
#include "growers/common/HistogramSearch.h"

#include <string>
#include <type_traits>

namespace koML {

template <class T, class D>
std::optional<tSplitCandidate> DistOrderedSplitter1D<T, D>::findSplit(tSplitSearchInput<T> input) const {
    if constexpr (std::is_floating_point_v<D>) {
        const auto [min, max] = attributeBounds<D>(input.data->data->inputs[input.featureIndex]->attributeData());
        std::vector<float>& exponents = threadSplitScratch().exponents;
        // Refilled from the node's view on every call; the search reads them through the pointer,
        // so the scratch must stay untouched until it returns.
        classExponents(*input.data, exponents);
        // Same bin count and last cut as the greedy ordered search.
        return histogramThresholdSearch<T, D, 512, 510>(input, min, max, tDistArithmetic{exponents.data()});
    } else {
        (void)input;
        koTerminal::exitProgram("DistOrderedSplitter1D, unsupported data type: " +
                                std::to_string(static_cast<unsigned>(dataTypeIdOf<D>)));
    }
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_AND_VALUE_TYPE(DistOrderedSplitter1D)

} // namespace koML
