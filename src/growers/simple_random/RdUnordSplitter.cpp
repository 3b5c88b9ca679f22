/*
 * Implements the random value-subset search for nominal features. It draws one subset of the
 * attribute's codes. Rows whose code is in the subset add their weight to the second side's
 * per-class totals, and all other rows add theirs to the first side. The two sides are then scored
 * together, with the totals kept in the calling thread's split scratch.
 */
#include "growers/simple_random/RdUnordSplitter.h"

#include "core/Instances.h"
#include "core/Random.h"
#include "growers/common/SplitScore.h"
#include "growers/common/SplitScratch.h"

namespace koML {

template <class T, class D>
std::optional<tSplitCandidate> RdUnordSplitter<T, D>::findSplit(const LabeledDataSet<T>& view,
                                                                 std::size_t featureIndex) const {
    const Feature& feature = *view.data->inputs[featureIndex];
    const std::size_t valueCount = feature.attributeData().valueCount();
    // All valueCount draws happen before the row loop, so the number of draws per call depends
    // only on the attribute, never on the node's rows.
    std::vector<bool> set = drawValueSet(valueCount, [] { return randomFloat(); });

    const std::size_t classCount = view.classCount();
    tSplitScratch& scratch = threadSplitScratch();
    // Zeroing both sides here keeps the totals of an earlier call on this thread out of this one.
    scratch.first.assign(classCount, 0.0f);
    scratch.second.assign(classCount, 0.0f);
    const std::vector<D>& values = feature.data.template values<D>();
    const std::vector<T>& labels = view.data->output->data.template values<T>();
    for (const tWeightedIndex& row : view.rows()) {
        const std::uint64_t code = static_cast<std::uint64_t>(values[row.row]);
        const std::size_t label = static_cast<std::size_t>(labels[row.row]);
        // A code beyond the set (not made by the data readers) is in no set.
        (code < valueCount && set[code] ? scratch.second : scratch.first)[label] += row.weight;
    }
    const std::optional<float> score =
        twoSidedScore(scratch.first.data(), scratch.second.data(), classCount, view.total());
    if (!score) return std::nullopt;
    // The subset is moved into the condition; set is not read again afterwards.
    return tSplitCandidate{featureIndex, makeValueSetCondition(std::move(set)), *score};
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_AND_CODE_TYPE(RdUnordSplitter)

} // namespace koML
