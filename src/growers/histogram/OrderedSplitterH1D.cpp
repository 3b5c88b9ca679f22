/*
 * Runs the histogram grower's threshold search over the node's own interval of an ordered feature.
 * findSplit lets only float and double through. searchNodeInterval takes that feature's bounds
 * record and hands the shared histogram search the interval, the bin figures and the arithmetic
 * that forms shares by division.
 */
#include "growers/histogram/OrderedSplitterH1D.h"

#include "core/Instances.h"
#include "core/Terminal.h"
#include "growers/common/HistogramSearch.h"
#include "growers/common/SplitScore.h"

#include <string>
#include <type_traits>
#include <variant>

namespace koML {

namespace {

template <class T, class D>
std::optional<tSplitCandidate> searchNodeInterval(const tHistogramSearchInput<T>& input) {
    const tFeatureBounds& record = (*input.bounds)[input.featureIndex];
    // get_if yields null when the bound holds another type; a record without an interval also
    // leaves both pointers null, and either case ends the program.
    const D* lo = record.interval ? std::get_if<D>(&record.lower) : nullptr;
    const D* hi = record.interval ? std::get_if<D>(&record.upper) : nullptr;
    if (!lo || !hi)
        koTerminal::exitProgram("Bound does not fit the data type of attribute: " +
                                koTerminal::escapeControl(
                                    input.data->data->inputs[input.featureIndex]->attributeData().name));
    // An interval narrowed to a point (lo == hi) or holding a NaN bound fails this test and offers
    // no candidate.
    if (!(*lo < *hi)) return std::nullopt;
    return histogramThresholdSearch<T, D, histogramBinCount, histogramLastCut>(
        tSplitterInput<T>{input.data, input.featureIndex, input.positions}, *lo, *hi, tDividedSidesArithmetic{});
}

} // namespace

template <class T, class D>
std::optional<tSplitCandidate> OrderedSplitterH1D<T, D>::findSplit(tHistogramSearchInput<T> input) const {
    if constexpr (std::is_floating_point_v<D>) {
        return searchNodeInterval<T, D>(input);
    } else {
        (void)input;
        koTerminal::exitProgram("OrderedSplitterH1D, unsupported data type: " +
                                std::to_string(static_cast<unsigned>(dataTypeIdOf<D>)));
    }
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_AND_VALUE_TYPE(OrderedSplitterH1D)

} // namespace koML
