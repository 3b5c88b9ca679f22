#pragma once

// The value-set search shared by the nominal searches of the greedy growers (UnorderedSplitter1D) and
// of the distribution-normalised grower (DistUnorderedSplitter1D). Include only from the .cpp files
// that instantiate it.

#include "core/LabeledDataSet.h"
#include "trees/PartitionTree.h"
#include "growers/common/SplitScratch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

namespace koML {

// The search of one nominal feature of `valueCount` value codes (of type D) given the drawn class:
// the sampled rows (input.positions) are tallied by value code and class (a code beyond the value
// list is left out), the codes are ordered by the drawn class's share of their weight (ascending,
// the standard library's unstable sort; a code without weight has share 0), and every prefix of that
// order is a cut: the prefix's codes go to the first side, every other code to the second. A code
// without weight adds nothing and is passed over; a cut counts only when both sides weigh more than
// 0 and the second side holds a code with sampled weight, Arithmetic::sampleScore(first, W1,
// second, W - W1, W) scores it over the sample's weight W, and the first strictly lowest score
// wins. The chosen set (the codes of the second side, n bits) is scored once more on every row of
// the node as the partition splits them, by
// Arithmetic::nodeScore(first, W1, second, M - W1, M) with M the view's total.
// The value code of a column element: 0 or 1 for bool, the element widened otherwise.
template <class D>
inline std::uint64_t valueCode(const std::vector<D>& values, std::uint64_t row) {
    return static_cast<std::uint64_t>(values[row]);
}

template <class T, class D, class Arithmetic>
std::optional<tSplitCandidate> valueSetSearch(const tSplitterInput<T>& input, std::size_t valueCount,
                                              std::size_t classCount, std::uint64_t drawnClass,
                                              const Arithmetic& arithmetic) {
    const LabeledDataSet<T>& view = *input.data;
    const std::vector<D>& values = view.data->inputs[input.featureIndex]->data.template values<D>();
    const std::vector<T>& labels = view.data->output->data.template values<T>();
    const std::vector<tWeightedIndex>& rows = view.rows();
    const std::size_t n = valueCount;
    const std::size_t k = classCount;

    // Contingency table of the sampled rows: value code by class. A code beyond the value list
    // (not made by the data readers) is left out, as the partition leaves it out of every set.
    tSplitScratch& scratch = threadSplitScratch();
    std::vector<float>& table = scratch.table;
    table.assign(n * k, 0.0f);
    for (std::size_t p : *input.positions) {
        const tWeightedIndex& row = rows[p];
        const std::uint64_t code = valueCode(values, row.row);
        if (code >= n) continue;
        table[code * k + static_cast<std::size_t>(labels[row.row])] += row.weight;
    }

    std::vector<float>& classTotals = scratch.classTotals;
    std::vector<float>& valueTotals = scratch.valueTotals;
    classTotals.assign(k, 0.0f);
    valueTotals.assign(n, 0.0f);
    for (std::size_t v = 0; v < n; ++v)
        for (std::size_t c = 0; c < k; ++c) {
            classTotals[c] += table[v * k + c];
            valueTotals[v] += table[v * k + c];
        }
    float sampleTotal = 0.0f;
    for (std::size_t c = 0; c < k; ++c) sampleTotal += classTotals[c];
    std::size_t heldCodes = 0; // codes with sampled weight
    for (std::size_t v = 0; v < n; ++v) heldCodes += valueTotals[v] > 0.0f;

    // Order the codes by the drawn class's share among their sampled rows.
    std::vector<float>& keys = scratch.keys;
    keys.assign(n, 0.0f);
    for (std::size_t v = 0; v < n; ++v) {
        const float key = valueTotals[v] != 0.0f ? table[v * k + drawnClass] / valueTotals[v] : 0.0f;
        keys[v] = std::isnan(key) ? 0.0f : key; // keeps the sort's ordering strict
    }
    std::vector<std::size_t>& order = scratch.order;
    order.resize(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

    std::vector<float>& first = scratch.first;
    std::vector<float>& second = scratch.second;
    first.assign(k, 0.0f);
    second.assign(k, 0.0f);
    std::size_t bestCut = n;
    float bestScore = std::numeric_limits<float>::max();
    std::size_t movedCodes = 0; // codes with sampled weight on the first side
    for (std::size_t cut = 1; cut < n; ++cut) {
        const std::size_t v = order[cut - 1];
        if (!(valueTotals[v] > 0.0f)) continue;
        ++movedCodes;
        float firstWeight = 0.0f;
        for (std::size_t c = 0; c < k; ++c) {
            first[c] += table[v * k + c];
            second[c] = classTotals[c] - first[c];
            firstWeight += first[c];
        }
        const float secondWeight = sampleTotal - firstWeight;
        // The second side must hold sampled weight of its own, never a rounding residue of the
        // difference: otherwise the partition could leave it without rows.
        if (!(firstWeight > 0.0f && secondWeight > 0.0f && movedCodes < heldCodes)) continue;
        const float score = arithmetic.sampleScore(first.data(), firstWeight, second.data(), secondWeight, sampleTotal, k);
        if (bestCut == n || score < bestScore) {
            bestCut = cut;
            bestScore = score;
        }
    }
    if (bestCut == n) return std::nullopt;

    std::vector<bool> set(n, true);
    for (std::size_t i = 0; i < bestCut; ++i) set[order[i]] = false;

    // The chosen set scored on every row of the node, split as the partition splits them.
    first.assign(k, 0.0f);
    second.assign(k, 0.0f);
    for (const tWeightedIndex& row : rows) {
        const std::uint64_t code = valueCode(values, row.row);
        const std::size_t label = static_cast<std::size_t>(labels[row.row]);
        if (code < n && set[code]) second[label] += row.weight;
        else first[label] += row.weight;
    }
    float nodeFirst = 0.0f;
    for (std::size_t c = 0; c < k; ++c) nodeFirst += first[c];
    const float nodeTotal = view.total();
    const float score = arithmetic.nodeScore(first.data(), nodeFirst, second.data(), nodeTotal - nodeFirst, nodeTotal, k);
    return tSplitCandidate{input.featureIndex, makeValueSetCondition(std::move(set)), score};
}


} // namespace koML
