#include "growers/greedy/OrderedSplitter1D.h"

#include "core/Terminal.h"
#include "growers/greedy/SplitScore.h"
#include "growers/greedy/SplitScratch.h"

#include <cmath>
#include <string>
#include <type_traits>

namespace koML {

namespace {

// The bounds of a float or double attribute; bounds that are not values of its type (a bound
// written as a JSON integer is read as the empty value) end the program with the attribute named.
template <class D>
std::pair<D, D> attributeBounds(const Attribute& attribute) {
    const tBounds* bounds = std::get_if<0>(&attribute.domain);
    const D* min = bounds ? std::get_if<D>(&bounds->min) : nullptr;
    const D* max = bounds ? std::get_if<D>(&bounds->max) : nullptr;
    if (!min || !max)
        koTerminal::exitProgram("Bound does not fit the data type of attribute: " +
                                koTerminal::escapeControl(attribute.name));
    return {*min, *max};
}

// The histogram of one search. A value at max counts in the last bin; values outside the bounds
// (or at a bound that moved by a rounding, as after a JSON round trip) count in the nearest end
// bin, so no weight is lost and no index leaves the table.
template <class D>
struct tBinning {
    D min;
    D max;
    D scale;

    std::size_t bin(D value) const {
        if (value == max) return orderedBinCount - 1;
        const D position = (value - min) * scale;
        if (!(position > D(0))) return 0; // below min, or NaN from infinite bounds
        if (position >= D(orderedBinCount - 1)) return orderedBinCount - 1;
        return static_cast<std::size_t>(position);
    }
};

// True when every class entry of the bin is zero: moving it to the first side changes nothing.
inline bool emptyBin(const float* entries, std::size_t classCount) {
    for (std::size_t c = 0; c < classCount; ++c)
        if (entries[c] != 0.0f) return false;
    return true;
}

// Weighted entropy of two sides: (wFirst * H(first) + wSecond * H(second)), shares by reciprocal.
inline float sidesEntropy(const float* first, float wFirst, const float* second, float wSecond,
                          std::size_t classCount) {
    return wFirst * entropyOfWeightsByReciprocal(first, classCount, wFirst) +
           wSecond * entropyOfWeightsByReciprocal(second, classCount, wSecond);
}

template <class T, class D>
std::optional<tSplitCandidate> searchThreshold(const tSplitterInput<T>& input) {
    const LabeledDataSet<T>& view = *input.data;
    const Feature& feature = *view.data->inputs[input.featureIndex];
    const auto [min, max] = attributeBounds<D>(feature.attributeData());
    const std::size_t classCount = view.classCount();
    const D range = max - min;
    const tBinning<D> binning{min, max, D(orderedBinCount) / range};
    const D width = range * D(0.001953125);

    const std::vector<D>& values = feature.data.template values<D>();
    const std::vector<T>& labels = view.data->output->data.template values<T>();
    const std::vector<tWeightedIndex>& rows = view.rows();

    tSplitScratch& scratch = threadSplitScratch();
    std::vector<float>& table = scratch.table;
    table.assign(orderedBinCount * classCount, 0.0f);
    scratch.extraTotals.assign(classCount, 0.0f);
    for (std::size_t p : *input.positions) {
        const tWeightedIndex& row = rows[p];
        const D value = values[row.row];
        const std::size_t label = static_cast<std::size_t>(labels[row.row]);
        // NaN is not binned: it goes with the second child, as the partition sends it.
        if (std::isnan(value)) scratch.extraTotals[label] += row.weight;
        else table[binning.bin(value) * classCount + label] += row.weight;
    }

    std::vector<float>& totals = scratch.classTotals;
    totals.assign(classCount, 0.0f);
    for (std::size_t b = 0; b < orderedBinCount; ++b)
        for (std::size_t c = 0; c < classCount; ++c) totals[c] += table[b * classCount + c];
    float total = 0.0f;
    for (std::size_t c = 0; c < classCount; ++c) {
        totals[c] += scratch.extraTotals[c];
        total += totals[c];
    }
    const float inverseTotal = 1.0f / total;

    std::vector<float>& first = scratch.first;
    std::vector<float>& second = scratch.second;
    first.assign(classCount, 0.0f);
    second.assign(classCount, 0.0f);
    float firstWeight = 0.0f;
    std::size_t bestCut = orderedBinCount;
    float bestScore = 0.0f;
    for (std::size_t cut = 1; cut <= orderedLastCut; ++cut) {
        const float* entries = &table[(cut - 1) * classCount];
        // An empty bin leaves both sides as they were, so this cut is scored (or skipped) exactly
        // as the one before, and an equal score never replaces the best.
        if (emptyBin(entries, classCount)) continue;
        float binWeight = 0.0f;
        for (std::size_t c = 0; c < classCount; ++c) {
            first[c] += entries[c];
            binWeight += entries[c];
        }
        firstWeight += binWeight;
        for (std::size_t c = 0; c < classCount; ++c) second[c] = totals[c] - first[c];
        const float secondWeight = total - firstWeight;
        if (!(secondWeight > 0.0f && firstWeight > 0.0f)) continue;
        const float score =
            sidesEntropy(first.data(), firstWeight, second.data(), secondWeight, classCount) * inverseTotal;
        if (bestCut == orderedBinCount || score < bestScore) {
            bestCut = cut;
            bestScore = score;
        }
    }
    if (bestCut == orderedBinCount) return std::nullopt;

    const D threshold = D(bestCut) * width + min;

    // The chosen threshold scored on every row of the node, split as the partition splits them.
    first.assign(classCount, 0.0f);
    second.assign(classCount, 0.0f);
    for (const tWeightedIndex& row : rows) {
        const std::size_t label = static_cast<std::size_t>(labels[row.row]);
        if (values[row.row] < threshold) first[label] += row.weight;
        else second[label] += row.weight;
    }
    float nodeFirst = 0.0f;
    for (std::size_t c = 0; c < classCount; ++c) nodeFirst += first[c];
    const float nodeTotal = view.total();
    const float nodeSecond = nodeTotal - nodeFirst;
    const float score = sidesEntropy(first.data(), nodeFirst, second.data(), nodeSecond, classCount) / nodeTotal;
    return tSplitCandidate{input.featureIndex, makeThresholdCondition(DataValue(threshold)), score};
}

} // namespace

template <class T, class D>
std::optional<tSplitCandidate> OrderedSplitter1D<T, D>::findSplit(tSplitterInput<T> input) const {
    if constexpr (std::is_floating_point_v<D>) {
        return searchThreshold<T, D>(input);
    } else {
        koTerminal::exitProgram("OrderedSplitter1D, unsupported data type: " +
                                std::to_string(static_cast<unsigned>(dataTypeIdOf<D>)));
    }
}

#define TOVAN_GREEDY_ORDERED_INSTANCES(T)                                                               \
    template class OrderedSplitter1D<T, bool>;                                                          \
    template class OrderedSplitter1D<T, unsigned char>;                                                 \
    template class OrderedSplitter1D<T, unsigned short>;                                                \
    template class OrderedSplitter1D<T, unsigned int>;                                                  \
    template class OrderedSplitter1D<T, unsigned long long>;                                            \
    template class OrderedSplitter1D<T, signed char>;                                                   \
    template class OrderedSplitter1D<T, short>;                                                         \
    template class OrderedSplitter1D<T, int>;                                                           \
    template class OrderedSplitter1D<T, long long>;                                                     \
    template class OrderedSplitter1D<T, float>;                                                         \
    template class OrderedSplitter1D<T, double>;
TOVAN_GREEDY_ORDERED_INSTANCES(bool)
TOVAN_GREEDY_ORDERED_INSTANCES(unsigned char)
TOVAN_GREEDY_ORDERED_INSTANCES(unsigned short)
TOVAN_GREEDY_ORDERED_INSTANCES(unsigned int)
TOVAN_GREEDY_ORDERED_INSTANCES(unsigned long long)
#undef TOVAN_GREEDY_ORDERED_INSTANCES

} // namespace koML
