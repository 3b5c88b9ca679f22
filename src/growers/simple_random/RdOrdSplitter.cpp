/*
 * Implements the random threshold search for ordered features. For float and double values it
 * draws one threshold from the node's range, adds each row's weight to the per-class total of its
 * side, and scores the two sides together. Any other value type ends the program. The per-class
 * totals live in the calling thread's split scratch, which is reset at each call.
 */
#include "growers/simple_random/RdOrdSplitter.h"

#include "core/Instances.h"
#include "core/Terminal.h"
#include "growers/common/SplitScore.h"
#include "growers/common/SplitScratch.h"

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace koML {

namespace {

template <class T, class D>
std::optional<tSplitCandidate> searchRandomThreshold(const LabeledDataSet<T>& view, std::size_t featureIndex) {
    const Feature& feature = *view.data->inputs[featureIndex];
    const std::vector<D>& values = feature.data.template values<D>();
    const std::vector<tWeightedIndex>& rows = view.rows();
    const tDrawRange<D> range = thresholdRange<T, D>(view, featureIndex);
    // Exactly one draw per call, and there is no retry when the threshold leaves a side without
    // weight.
    const D threshold = randomThreshold(range, randomEngine()());

    const std::size_t classCount = view.classCount();
    tSplitScratch& scratch = threadSplitScratch();
    // assign both resizes and zeroes the totals, so sums from an earlier call on this thread never
    // carry over.
    scratch.first.assign(classCount, 0.0f);
    scratch.second.assign(classCount, 0.0f);
    const std::vector<T>& labels = view.data->output->data.template values<T>();
    for (const tWeightedIndex& row : rows) {
        const std::size_t label = static_cast<std::size_t>(labels[row.row]);
        // Not below the threshold, NaN included: the second side, where the partition sends it.
        (values[row.row] < threshold ? scratch.first : scratch.second)[label] += row.weight;
    }
    const std::optional<float> score =
        twoSidedScore(scratch.first.data(), scratch.second.data(), classCount, view.total());
    // An empty score, such as when one side has no weight, gives no candidate.
    if (!score) return std::nullopt;
    return tSplitCandidate{featureIndex, makeThresholdCondition(DataValue(threshold)), *score};
}

} // namespace

template <class T, class D>
std::optional<tSplitCandidate> RdOrdSplitter<T, D>::findSplit(const LabeledDataSet<T>& view,
                                                               std::size_t featureIndex) const {
    // Only float and double instantiate the threshold search; for bool and the integer types only
    // the exit branch is compiled.
    if constexpr (std::is_floating_point_v<D>) {
        return searchRandomThreshold<T, D>(view, featureIndex);
    } else {
        (void)view;
        (void)featureIndex;
        // The message carries the numeric data type id of D.
        koTerminal::exitProgram("RdOrdSplitter, unsupported data type: " +
                                std::to_string(static_cast<unsigned>(dataTypeIdOf<D>)));
    }
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_AND_VALUE_TYPE(RdOrdSplitter)

} // namespace koML
