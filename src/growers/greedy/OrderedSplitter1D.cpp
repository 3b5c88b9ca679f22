#include "growers/greedy/OrderedSplitter1D.h"

#include "core/Terminal.h"
#include "growers/greedy/SplitScore.h"
#include "growers/greedy/SplitScratch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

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

// The histogram's bins that received a sampled row, over the thread's bin table. The table is
// all zeros between searches: it grows (zero-filled) when a search needs more classes than any
// before it, and the bins a search marked are zeroed again when it ends, so a search costs what
// its sample touches rather than 512 bins of every class.
class tOccupiedBins {
public:
    tOccupiedBins(std::vector<float>& table, std::size_t classCount) : table(table), classCount(classCount) {
        if (table.size() < orderedBinCount * classCount) table.assign(orderedBinCount * classCount, 0.0f);
    }
    ~tOccupiedBins() {
        forEach([this](std::size_t bin) { std::fill_n(&table[bin * classCount], classCount, 0.0f); });
    }
    tOccupiedBins(const tOccupiedBins&) = delete;
    tOccupiedBins& operator=(const tOccupiedBins&) = delete;

    void mark(std::size_t bin) { words[bin / 64] |= std::uint64_t{1} << (bin % 64); }

    // Calls f(bin) for every marked bin in ascending order.
    template <class F>
    void forEach(F&& f) const {
        for (std::size_t w = 0; w < words.size(); ++w)
            for (std::uint64_t bits = words[w]; bits != 0; bits &= bits - 1)
                f(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
    }

private:
    std::vector<float>& table;
    std::size_t classCount;
    std::array<std::uint64_t, orderedBinCount / 64> words{};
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
    tOccupiedBins occupied(scratch.bins, classCount);
    float* table = scratch.bins.data();
    scratch.extraTotals.assign(classCount, 0.0f);
    for (std::size_t p : *input.positions) {
        const tWeightedIndex& row = rows[p];
        const D value = values[row.row];
        const std::size_t label = static_cast<std::size_t>(labels[row.row]);
        // NaN is not binned: it goes with the second child, as the partition sends it.
        if (std::isnan(value)) {
            scratch.extraTotals[label] += row.weight;
        } else {
            const std::size_t bin = binning.bin(value);
            occupied.mark(bin);
            table[bin * classCount + label] += row.weight;
        }
    }

    // Sums in bin order; the bins left out hold only zeros.
    std::vector<float>& totals = scratch.classTotals;
    totals.assign(classCount, 0.0f);
    occupied.forEach([&](std::size_t bin) {
        for (std::size_t c = 0; c < classCount; ++c) totals[c] += table[bin * classCount + c];
    });
    float total = 0.0f;
    for (std::size_t c = 0; c < classCount; ++c) {
        totals[c] += scratch.extraTotals[c];
        total += totals[c];
    }
    const float inverseTotal = 1.0f / total;

    // Cut k puts bins 0 .. k-1 on the first side. Only the cuts right after a bin with weight can
    // change the sides: every other cut repeats the one before it, and an equal score never
    // replaces the best.
    std::vector<float>& first = scratch.first;
    std::vector<float>& second = scratch.second;
    first.assign(classCount, 0.0f);
    second.assign(classCount, 0.0f);
    float firstWeight = 0.0f;
    std::size_t bestCut = orderedBinCount;
    float bestScore = 0.0f;
    occupied.forEach([&](std::size_t bin) {
        const std::size_t cut = bin + 1;
        const float* entries = &table[bin * classCount];
        if (cut > orderedLastCut || emptyBin(entries, classCount)) return;
        float binWeight = 0.0f;
        for (std::size_t c = 0; c < classCount; ++c) {
            first[c] += entries[c];
            binWeight += entries[c];
        }
        firstWeight += binWeight;
        for (std::size_t c = 0; c < classCount; ++c) second[c] = totals[c] - first[c];
        const float secondWeight = total - firstWeight;
        if (!(secondWeight > 0.0f && firstWeight > 0.0f)) return;
        const float score =
            sidesEntropy(first.data(), firstWeight, second.data(), secondWeight, classCount) * inverseTotal;
        if (bestCut == orderedBinCount || score < bestScore) {
            bestCut = cut;
            bestScore = score;
        }
    });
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
