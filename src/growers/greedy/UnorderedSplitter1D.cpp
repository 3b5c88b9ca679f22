/*
 * Finds a value-set split of a nominal feature for the greedy grower. findSplit draws one class at
 * random, and searchValueSet tallies the sampled rows into a value-by-class table. It then orders
 * the value codes by the drawn class's share and scores each prefix of that order as the first
 * side, by weighted entropy with shares by division. The best prefix's complement becomes the set
 * sent to the second child, and that set is rescored on every row of the node. All working vectors
 * come from the thread's split scratch and are reassigned on each call.
 */
#include "growers/greedy/UnorderedSplitter1D.h"

#include "core/Random.h"
#include "growers/greedy/SplitScore.h"
#include "growers/greedy/SplitScratch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace koML {

namespace {

// The value code of a column element: 0 or 1 for bool, the element widened otherwise.
template <class D>
inline std::uint64_t valueCode(const std::vector<D>& values, std::uint64_t row) {
    return static_cast<std::uint64_t>(values[row]);
}

// Weighted entropy of two sides over the whole: (wFirst * H(first) + wSecond * H(second)) / whole.
inline float sidesScore(const float* first, float wFirst, const float* second, float wSecond, float whole,
                        std::size_t classCount) {
    // Both weights must be above 0, or entropyOfWeights divides by zero; the callers check this
    // first. Example: first {2,0} with weight 2 gives H 0, second {1,1} with weight 2 gives H 1,
    // so the score is (0 + 2) / 4 = 0.5.
    return (wFirst * entropyOfWeights(first, classCount, wFirst) +
            wSecond * entropyOfWeights(second, classCount, wSecond)) /
           whole;
}

// Callers pass valueCount >= 2, classCount > 0 and drawnClass < classCount. Returns nullopt when
// no cut leaves sampled weight on both sides.
template <class T, class D>
std::optional<tSplitCandidate> searchValueSet(const tSplitterInput<T>& input, std::size_t valueCount,
                                              std::size_t classCount, std::uint64_t drawnClass) {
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
    // The whole n * k table is zeroed on every call, so the cost grows with the value count even
    // when the sample touches few codes.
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

    // Order the codes by the drawn class's share among their sampled rows.
    std::vector<float>& keys = scratch.keys;
    keys.assign(n, 0.0f);
    for (std::size_t v = 0; v < n; ++v) {
        // A code with no sampled weight gets key 0, so it sorts among the codes where the drawn
        // class is absent.
        const float key = valueTotals[v] != 0.0f ? table[v * k + drawnClass] / valueTotals[v] : 0.0f;
        keys[v] = std::isnan(key) ? 0.0f : key; // keeps the sort's ordering strict
    }
    std::vector<std::size_t>& order = scratch.order;
    order.resize(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // std::sort is not stable, so codes with equal keys may end in any order.
    std::sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

    std::vector<float>& first = scratch.first;
    std::vector<float>& second = scratch.second;
    first.assign(k, 0.0f);
    second.assign(k, 0.0f);
    std::size_t bestCut = n;
    float bestScore = std::numeric_limits<float>::max();
    // Cut k puts order[0] .. order[k-1] on the first side. first accumulates, so each step adds
    // only order[cut-1]. Cut n is never tried because it would leave no code for the second side.
    for (std::size_t cut = 1; cut < n; ++cut) {
        const std::size_t v = order[cut - 1];
        // A code without sampled weight leaves the sides as they were, so its cut would only
        // repeat the previous score.
        if (!(valueTotals[v] > 0.0f)) continue;
        float firstWeight = 0.0f;
        for (std::size_t c = 0; c < k; ++c) {
            first[c] += table[v * k + c];
            second[c] = classTotals[c] - first[c];
            firstWeight += first[c];
        }
        const float secondWeight = sampleTotal - firstWeight;
        // Guards the division by each side's weight inside sidesScore.
        if (!(firstWeight > 0.0f && secondWeight > 0.0f)) continue;
        const float score = sidesScore(first.data(), firstWeight, second.data(), secondWeight, sampleTotal, k);
        // bestCut == n means no cut scored yet. The strict < keeps the earliest of equal scores.
        if (bestCut == n || score < bestScore) {
            bestCut = cut;
            bestScore = score;
        }
    }
    if (bestCut == n) return std::nullopt;

    // set[code] true sends the code to the second child. Example: n = 3, order {2,0,1} and bestCut
    // 1 give set {true,true,false}.
    std::vector<bool> set(n, true);
    for (std::size_t i = 0; i < bestCut; ++i) set[order[i]] = false;

    // The chosen set scored on every row of the node, split as the partition splits them.
    first.assign(k, 0.0f);
    second.assign(k, 0.0f);
    for (const tWeightedIndex& row : rows) {
        const std::uint64_t code = valueCode(values, row.row);
        const std::size_t label = static_cast<std::size_t>(labels[row.row]);
        // Codes at or beyond n fall to the first side together with the codes outside the set.
        if (code < n && set[code]) second[label] += row.weight;
        else first[label] += row.weight;
    }
    float nodeFirst = 0.0f;
    for (std::size_t c = 0; c < k; ++c) nodeFirst += first[c];
    const float nodeTotal = view.total();
    // The returned score covers every row of the node, weighted by view.total(), not only the
    // sample.
    const float score = sidesScore(first.data(), nodeFirst, second.data(), nodeTotal - nodeFirst, nodeTotal, k);
    return tSplitCandidate{input.featureIndex, makeValueSetCondition(std::move(set)), score};
}

} // namespace

template <class T, class D>
std::optional<tSplitCandidate> UnorderedSplitter1D<T, D>::findSplit(tSplitterInput<T> input) const {
    const LabeledDataSet<T>& view = *input.data;
    const std::size_t valueCount = view.data->inputs[input.featureIndex]->attributeData().valueCount();
    const std::size_t classCount = view.classCount();
    // One draw per call, also when the call ends without a candidate.
    const std::uint64_t drawnClass = randomInt(0, static_cast<std::uint64_t>(classCount) - 1);
    // Fewer than two values cannot form two non-empty sides.
    if (valueCount < 2 || classCount == 0) return std::nullopt;
    return searchValueSet<T, D>(input, valueCount, classCount, drawnClass);
}

// The unordered search is built only for bool and unsigned value types, for each label type listed
// below.
#define TOVAN_GREEDY_UNORDERED_INSTANCES(T)                                                             \
    template class UnorderedSplitter1D<T, bool>;                                                        \
    template class UnorderedSplitter1D<T, unsigned char>;                                               \
    template class UnorderedSplitter1D<T, unsigned short>;                                              \
    template class UnorderedSplitter1D<T, unsigned int>;                                                \
    template class UnorderedSplitter1D<T, unsigned long long>;
TOVAN_GREEDY_UNORDERED_INSTANCES(bool)
TOVAN_GREEDY_UNORDERED_INSTANCES(unsigned char)
TOVAN_GREEDY_UNORDERED_INSTANCES(unsigned short)
TOVAN_GREEDY_UNORDERED_INSTANCES(unsigned int)
TOVAN_GREEDY_UNORDERED_INSTANCES(unsigned long long)
#undef TOVAN_GREEDY_UNORDERED_INSTANCES

} // namespace koML
