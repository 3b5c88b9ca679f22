#pragma once

// The histogram threshold search shared by the greedy ordered search (OrderedSplitter1D, 512 bins
// over the attribute's bounds) and the histogram grower's search (OrderedSplitterH1D, 256 bins over
// the node's own bounds). Include only from the .cpp files that instantiate it.

#include "core/LabeledDataSet.h"
#include "core/PartitionTree.h"
#include "growers/greedy/SplitScore.h"
#include "growers/greedy/SplitScratch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace koML {

// The bin of a value in Bins equal-width bins over [min, max]: floor((value - min) * scale) with
// scale = Bins / (max - min). A value at max counts in the last bin; values outside the bounds (or at
// a bound that moved by a rounding, as after a JSON round trip) count in the nearest end bin, so no
// weight is lost and no index leaves the table. NaN is not binned by the callers.
template <class D, std::size_t Bins>
struct tBinning {
    D min;
    D max;
    D scale;

    std::size_t bin(D value) const {
        if (value == max) return Bins - 1;
        const D position = (value - min) * scale;
        if (!(position > D(0))) return 0; // below min, or NaN from infinite bounds
        if (position >= D(Bins - 1)) return Bins - 1;
        return static_cast<std::size_t>(position);
    }
};

// The histogram's bins that received a sampled row, over the thread's bin table. The table is all
// zeros between searches: it grows (zero-filled) when a search needs more room than any before it,
// and the bins a search marked are zeroed again when it ends, so a search costs what its sample
// touches rather than every bin of every class.
template <std::size_t Bins>
class tOccupiedBins {
public:
    tOccupiedBins(std::vector<float>& table, std::size_t classCount) : table(table), classCount(classCount) {
        if (table.size() < Bins * classCount) table.assign(Bins * classCount, 0.0f);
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
    std::array<std::uint64_t, Bins / 64> words{};
};

// True when every class entry of the bin is zero.
inline bool emptyBin(const float* entries, std::size_t classCount) {
    for (std::size_t c = 0; c < classCount; ++c)
        if (entries[c] != 0.0f) return false;
    return true;
}

// The search of one ordered float or double feature over Bins bins spanning [min, max]:
//  1. the sampled rows (input.positions) are tallied into the bins by class; NaN values are not
//     binned and count with the second side, where the partition sends them;
//  2. the cuts 1 .. LastCut are swept (cut k puts bins 0 .. k-1 on the first side, the rest and the
//     NaN rows on the second): the first side's weight A is a running sum of the bins moved over,
//     the second side's is W - A with W the sample's weight, and a cut counts only when A > 0,
//     W - A > 0 and the second side holds a row of positive weight of its own (never a rounding
//     residue of W - A); Arithmetic::sampleScore(first, A, second, W - A, W) scores it and the first
//     strictly lowest score wins. Only the cuts right after a bin with weight can change the sides:
//     every other cut repeats the one before it, and an equal score never replaces the best;
//  3. the best cut k gives the threshold k * ((max - min) / Bins) + min, scored once more on every
//     row of the node as the partition splits them (below the threshold: first side) by
//     Arithmetic::nodeScore(first, A, second, M - A, M) with A the first side's summed weight and
//     M the view's total.
template <class T, class D, std::size_t Bins, std::size_t LastCut, class Arithmetic>
std::optional<tSplitCandidate> histogramThresholdSearch(const tSplitterInput<T>& input, D min, D max,
                                                        const Arithmetic& arithmetic) {
    const LabeledDataSet<T>& view = *input.data;
    const Feature& feature = *view.data->inputs[input.featureIndex];
    const std::size_t classCount = view.classCount();
    const D range = max - min;
    const tBinning<D, Bins> binning{min, max, D(Bins) / range};
    const D width = range * (D(1) / D(Bins));

    const std::vector<D>& values = feature.data.template values<D>();
    const std::vector<T>& labels = view.data->output->data.template values<T>();
    const std::vector<tWeightedIndex>& rows = view.rows();

    tSplitScratch& scratch = threadSplitScratch();
    tOccupiedBins<Bins> occupied(scratch.bins, classCount);
    float* table = scratch.bins.data();
    scratch.extraTotals.assign(classCount, 0.0f);
    bool nanHeld = false;
    for (std::size_t p : *input.positions) {
        const tWeightedIndex& row = rows[p];
        const D value = values[row.row];
        const std::size_t label = static_cast<std::size_t>(labels[row.row]);
        if (std::isnan(value)) {
            scratch.extraTotals[label] += row.weight;
            nanHeld = nanHeld || row.weight > 0.0f;
        } else {
            const std::size_t bin = binning.bin(value);
            occupied.mark(bin);
            table[bin * classCount + label] += row.weight;
        }
    }

    // Sums in bin order; the bins left out hold only zeros. The last bin holding weight tells which
    // cuts leave weight of its own on the second side.
    std::vector<float>& totals = scratch.classTotals;
    totals.assign(classCount, 0.0f);
    std::size_t lastHeld = 0;
    bool anyHeld = false;
    occupied.forEach([&](std::size_t bin) {
        const float* entries = &table[bin * classCount];
        for (std::size_t c = 0; c < classCount; ++c) {
            totals[c] += entries[c];
            if (entries[c] > 0.0f) {
                lastHeld = bin;
                anyHeld = true;
            }
        }
    });
    float total = 0.0f;
    for (std::size_t c = 0; c < classCount; ++c) {
        totals[c] += scratch.extraTotals[c];
        total += totals[c];
    }

    std::vector<float>& first = scratch.first;
    std::vector<float>& second = scratch.second;
    first.assign(classCount, 0.0f);
    second.assign(classCount, 0.0f);
    float firstWeight = 0.0f;
    std::size_t bestCut = Bins;
    float bestScore = 0.0f;
    occupied.forEach([&](std::size_t bin) {
        const std::size_t cut = bin + 1;
        const float* entries = &table[bin * classCount];
        if (cut > LastCut || emptyBin(entries, classCount)) return;
        float binWeight = 0.0f;
        for (std::size_t c = 0; c < classCount; ++c) {
            first[c] += entries[c];
            binWeight += entries[c];
        }
        firstWeight += binWeight;
        for (std::size_t c = 0; c < classCount; ++c) second[c] = totals[c] - first[c];
        const float secondWeight = total - firstWeight;
        const bool secondHeld = nanHeld || (anyHeld && lastHeld >= cut);
        if (!(secondWeight > 0.0f && firstWeight > 0.0f && secondHeld)) return;
        const float score =
            arithmetic.sampleScore(first.data(), firstWeight, second.data(), secondWeight, total, classCount);
        if (bestCut == Bins || score < bestScore) {
            bestCut = cut;
            bestScore = score;
        }
    });
    if (bestCut == Bins) return std::nullopt;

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
    const float score =
        arithmetic.nodeScore(first.data(), nodeFirst, second.data(), nodeTotal - nodeFirst, nodeTotal, classCount);
    return tSplitCandidate{input.featureIndex, makeThresholdCondition(DataValue(threshold)), score};
}

} // namespace koML
