#pragma once

// The histogram threshold search shared by the greedy ordered search (OrderedSplitter1D, 512 bins
// over the attribute's bounds) and the histogram grower's search (OrderedSplitterH1D, 256 bins over
// the node's own bounds). Include only from the .cpp files that instantiate it.

#include "core/LabeledDataSet.h"
#include "trees/PartitionTree.h"
#include "growers/common/SplitScore.h"
#include "growers/common/SplitScratch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace koML {

// The Bins equal-width bins over [min, max] (min < max, both finite) and the cuts between them. Cut k
// is the lower edge of bin k, k * width + min with width = (max - min) / Bins, the threshold that
// the row partition applies (below it: first side). When max - min overflows D (bounds of opposite
// signs far apart), the edges are taken by halves, (k * width/2 + min/2) * 2, which stays within
// the bounds.
//
// A value's bin is the last bin whose lower edge is not above the value, so that every value lies
// below the edge of each cut after its bin and at or above the edge of each cut up to it: the sides
// that a cut's bins make are the sides the threshold test makes, for every value (the edges are
// rounded in D, and floor((v - min) * Bins / (max - min)) alone can put a value just below an edge
// into the bin above it). That floor is the bin of every value whose position lies further from
// both edges of its bin than the rounding errors of position and edges can reach (`margin`, in
// bins); the bin of any other value is settled by comparing it with the edges themselves. Values
// below the bounds (-inf included) fall in bin 0, values at or above the last edge (max, +inf) in
// the last bin. NaN is not binned by the callers.
template <class D, std::size_t Bins>
class tCutGrid {
public:
    tCutGrid(D min, D max) : origin(min) {
        D range = max - min;
        if (!std::isfinite(range)) {
            halves = true;
            origin = min * D(0.5);
            range = max * D(0.5) - origin;
        }
        width = range * (D(1) / D(Bins));
        factor = D(Bins) / range;
        // Position and edges are each a few roundings of numbers no larger than the bounds (in the
        // halved scale): a few units of roundoff of Bins, and of the bounds over the bin width.
        const D roundoff = std::numeric_limits<D>::epsilon() * D(0.5);
        const D largest = std::max(std::fabs(min), std::fabs(max)) * (halves ? D(0.5) : D(1));
        margin = D(8) * roundoff * (D(Bins) + largest / width);
    }

    // The lower edge of bin k (the threshold of cut k).
    D edge(std::size_t k) const {
        const D scaled = D(k) * width + origin;
        return halves ? scaled * D(2) : scaled;
    }

    std::size_t bin(D value) const {
        const D guess = ((halves ? value * D(0.5) : value) - origin) * factor;
        if (guess > D(0) && guess < D(Bins - 1)) {
            const int k = static_cast<int>(guess); // below Bins: the plain int conversions are cheap
            const D fraction = guess - D(k);
            if (fraction >= margin && fraction <= D(1) - margin) return static_cast<std::size_t>(k);
            return settle(static_cast<std::size_t>(k), value);
        }
        return settle(guess > D(0) ? Bins - 1 : 0, value); // NaN from a tiny range: from bin 0
    }

private:
    // The last bin whose lower edge is not above the value, searched from bin k.
    std::size_t settle(std::size_t k, D value) const {
        while (k > 0 && !(edge(k) <= value)) --k;
        while (k + 1 < Bins && edge(k + 1) <= value) ++k;
        return k;
    }

    D origin;            // min, or min / 2
    bool halves = false; // the edges taken by halves
    D width;             // of a bin (of half a bin by halves)
    D factor;            // Bins over the (halved) range
    D margin;            // in bins: how far from an edge the floor of the position is the bin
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
    // Zeroes the marked bins: those from the lowest to the highest at once when they fill an eighth
    // of that span or more (one long fill is cheaper than many short ones), else bin by bin.
    ~tOccupiedBins() {
        std::size_t count = 0, lowest = Bins, highest = 0;
        for (std::size_t w = 0; w < words.size(); ++w) {
            if (words[w] == 0) continue;
            count += static_cast<std::size_t>(std::popcount(words[w]));
            lowest = std::min(lowest, w * 64 + static_cast<std::size_t>(std::countr_zero(words[w])));
            highest = w * 64 + 63 - static_cast<std::size_t>(std::countl_zero(words[w]));
        }
        if (count == 0) return;
        if (count * 8 >= highest + 1 - lowest)
            std::fill(&table[lowest * classCount], &table[(highest + 1) * classCount], 0.0f);
        else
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

// The feature's values of the node's rows in row-list order. Both passes of a search read them: the
// column is read once per node and feature, in ascending row order, where the sampled rows would
// each fetch a cache line of it and the pass over every row fetch them again.
template <class D>
const std::vector<D>& gatherNodeValues(const std::vector<tWeightedIndex>& rows, const std::vector<D>& values,
                                       std::vector<D>& nodeValues) {
    nodeValues.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) nodeValues[i] = values[rows[i].row];
    return nodeValues;
}

// Copies of the side table that nodeSideWeights deals the rows to when the view's sums are exact in
// any order: each copy's sums then wait only on every eighth row's store instead of on the last
// row of the same side and class.
constexpr std::size_t sideSumLanes = 8;

// The class weights of the two sides that `threshold` makes of every row of the view, into `sides`:
// the first side's classes (values below the threshold), then the second's (the rest, NaN
// included); nodeValues as gatherNodeValues gives them. The sums are those of adding the rows in
// list order. The side picks an address rather than a branch: near the root the sides of
// consecutive rows alternate unpredictably, and this pass runs over every row of the node for every
// searched feature. When the view's sums are exact in any order (LabeledDataSet::exactSums, as
// with whole row weights), row i goes to copy i mod sideSumLanes of the table and the copies are
// added at the end, which gives the same numbers without the chain of stores.
template <class T, class D>
const std::vector<float>& nodeSideWeights(const LabeledDataSet<T>& view, const std::vector<D>& nodeValues,
                                          const std::vector<T>& labels, D threshold, std::vector<float>& sides) {
    const std::size_t classCount = view.classCount();
    const std::vector<tWeightedIndex>& rows = view.rows();
    const std::size_t lanes = view.exactSums() ? sideSumLanes : 1;
    const std::size_t stride = 2 * classCount;
    sides.assign(lanes * stride, 0.0f);
    float* const table = sides.data();
    auto add = [&](std::size_t i, float* lane) {
        const std::size_t second = !(nodeValues[i] < threshold);
        lane[second * classCount + static_cast<std::size_t>(labels[rows[i].row])] += rows[i].weight;
    };
    std::size_t i = 0;
    if (lanes > 1) {
        i = dealToLanes<sideSumLanes>(0, rows.size(),
                                      [&](std::size_t r, std::size_t k) { add(r, table + k * stride); });
        for (std::size_t k = 1; k < sideSumLanes; ++k)
            for (std::size_t c = 0; c < stride; ++c) table[c] += table[k * stride + c];
    }
    for (; i < rows.size(); ++i) add(i, table);
    sides.resize(stride);
    return sides;
}

// The search of one ordered float or double feature over Bins bins spanning [min, max]:
//  1. the sampled rows (input.positions) are tallied into the bins of tCutGrid by class; NaN values
//     are not binned and count with the second side, where the partition sends them;
//  2. the cuts 1 .. LastCut are swept (cut k puts bins 0 .. k-1 on the first side, the rest and the
//     NaN rows on the second): the first side's weight A is a running sum of the bins moved over,
//     the second side's is W - A with W the sample's weight, and a cut counts only when A > 0,
//     W - A > 0 and the second side holds a row of positive weight of its own (never a rounding
//     residue of W - A); Arithmetic::sampleScore(first, A, second, W - A, W) scores it and the first
//     strictly lowest score wins. Only the cuts right after a bin with weight can change the sides:
//     every other cut repeats the one before it, and an equal score never replaces the best;
//  3. the best cut k gives the threshold k * ((max - min) / Bins) + min (tCutGrid::edge), which
//     parts the sampled rows exactly as the cut did, scored once more on every row of the node as
//     the partition splits them (below the threshold: first side) by
//     Arithmetic::nodeScore(first, A, second, M - A, M) with A the first side's summed weight and
//     M the view's total.
template <class T, class D, std::size_t Bins, std::size_t LastCut, class Arithmetic>
std::optional<tSplitCandidate> histogramThresholdSearch(const tSplitterInput<T>& input, D min, D max,
                                                        const Arithmetic& arithmetic) {
    const LabeledDataSet<T>& view = *input.data;
    const Feature& feature = *view.data->inputs[input.featureIndex];
    const std::size_t classCount = view.classCount();
    // An infinite bound is taken as the type's largest finite value. Bins over an empty or reversed
    // interval cannot part values (at min = max every value lies in the last bin).
    min = std::max(min, std::numeric_limits<D>::lowest());
    max = std::min(max, std::numeric_limits<D>::max());
    if (!(min < max)) return std::nullopt;
    const tCutGrid<D, Bins> grid(min, max);

    const std::vector<D>& values = feature.data.template values<D>();
    const std::vector<T>& labels = view.data->output->data.template values<T>();
    const std::vector<tWeightedIndex>& rows = view.rows();

    tSplitScratch& scratch = threadSplitScratch();
    tOccupiedBins<Bins> occupied(scratch.bins, classCount);
    float* table = scratch.bins.data();
    const std::vector<D>& nodeValues = gatherNodeValues(rows, values, scratch.template nodeValues<D>());
    scratch.extraTotals.assign(classCount, 0.0f);
    bool nanHeld = false;
    for (std::size_t p : *input.positions) {
        const tWeightedIndex& row = rows[p];
        const D value = nodeValues[p];
        const std::size_t label = static_cast<std::size_t>(labels[row.row]);
        if (std::isnan(value)) {
            scratch.extraTotals[label] += row.weight;
            nanHeld = nanHeld || row.weight > 0.0f;
        } else {
            const std::size_t bin = grid.bin(value);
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

    const D threshold = grid.edge(bestCut);

    // The chosen threshold scored on every row of the node, split as the partition splits them.
    const std::vector<float>& sides = nodeSideWeights(view, nodeValues, labels, threshold, scratch.first);
    const float* firstSide = sides.data();
    const float* secondSide = sides.data() + classCount;
    float nodeFirst = 0.0f;
    for (std::size_t c = 0; c < classCount; ++c) nodeFirst += firstSide[c];
    const float nodeTotal = view.total();
    const float score =
        arithmetic.nodeScore(firstSide, nodeFirst, secondSide, nodeTotal - nodeFirst, nodeTotal, classCount);
    return tSplitCandidate{input.featureIndex, makeThresholdCondition(DataValue(threshold)), score};
}

} // namespace koML
