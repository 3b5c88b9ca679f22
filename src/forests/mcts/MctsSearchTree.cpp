/*
 * Implements the compact search tree. Each split record packs its condition into two 32-bit
 * halves: the bits of a threshold, up to 64 codes in place, or the address of an arena run.
 * addSplit takes positions from a free list that freeSubtree fills when prune lets split nodes go,
 * so the child records at 2s + 1 and 2s + 2 are reset rather than appended. backpropagate and
 * propagateExhausted walk from a node up to the root through parentSplit and each record's node.
 */
#include "forests/mcts/MctsSearchTree.h"

#include "core/Instances.h"

#include <algorithm>
#include <array>
#include <limits>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace koML {

namespace {

// bestSplit starts from this, so any finite value beats it; NaN never compares greater, so splits
// whose values are all NaN leave the first one chosen.
constexpr float lowestFloat = std::numeric_limits<float>::lowest();

// conditionKind: a threshold's is the alternative of its value (0 to 11); value sets follow.
constexpr std::uint8_t wordsKind = std::variant_size_v<DataValue>;
// Each value set of k codes held in place has its own kind; at k = 64 the kind is still far below
// 256, so it fits the uint8_t.
constexpr std::uint8_t inPlaceKind = wordsKind + 1; // + the number of codes, up to 64

std::uint64_t conditionBits(const tMctsSplitRecord& record) {
    return std::uint64_t{record.condition[0]} | (std::uint64_t{record.condition[1]} << 32);
}

void setConditionBits(tMctsSplitRecord& record, std::uint64_t bits) {
    record.condition[0] = static_cast<std::uint32_t>(bits);
    record.condition[1] = static_cast<std::uint32_t>(bits >> 32);
}

// Copies the alternative's bytes into the low bytes of a zeroed word, so each alternative must
// take at most 8 bytes; the empty alternative gives 0.
std::uint64_t valueBits(const DataValue& value) {
    return std::visit(
        [](const auto& v) -> std::uint64_t {
            std::uint64_t bits = 0;
            if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) std::memcpy(&bits, &v, sizeof v);
            return bits;
        },
        value);
}

// The inverse of valueBits for alternative I: alternative 0 carries no bits and gives a default
// DataValue.
template <std::size_t I>
DataValue valueOfBits(std::uint64_t bits) {
    if constexpr (I == 0) {
        return DataValue{};
    } else {
        std::variant_alternative_t<I, DataValue> v;
        std::memcpy(&v, &bits, sizeof v);
        return DataValue{std::in_place_index<I>, v};
    }
}

// valueOfBits by the alternative's index.
constexpr auto valueOfBitsTable = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<DataValue (*)(std::uint64_t), sizeof...(I)>{&valueOfBits<I>...};
}(std::make_index_sequence<std::variant_size_v<DataValue>>{});

// Up to 64 codes of a value set as the bits of one word, code c at bit c.
std::uint64_t packCodes(const std::vector<bool>& bits, std::size_t from, std::size_t count) {
    std::uint64_t word = 0;
    for (std::size_t code = 0; code < count; ++code)
        if (bits[from + code]) word |= std::uint64_t{1} << code;
    return word;
}

// Writes every one of the `count` entries, so `bits` must already hold from + count entries.
void unpackCodes(std::uint64_t word, std::vector<bool>& bits, std::size_t from, std::size_t count) {
    for (std::size_t code = 0; code < count; ++code) bits[from + code] = (word >> code) & 1u;
}

// The words of a value set of more than 64 codes: the number of codes, then the codes 64 to a word.
std::size_t wordsOfSet(std::size_t codes) { return 1 + (codes + 63) / 64; }

std::uint64_t* wordsAt(const tMctsSplitRecord& record) {
    // The two halves hold the run's address as an integer; it is null for a set that holds no
    // codes.
    return reinterpret_cast<std::uint64_t*>(static_cast<std::uintptr_t>(conditionBits(record)));
}

void storeCondition(tMctsSplitRecord& record, const SplitCondition& condition, tWordArena& arena) {
    const tValueSet* set = std::get_if<1>(&condition);
    if (set == nullptr) {
        const DataValue& threshold = std::get<0>(condition);
        record.conditionKind = static_cast<std::uint8_t>(threshold.index());
        setConditionBits(record, valueBits(threshold));
        return;
    }
    // freeSubtree and loadCondition both test for this null address before reading any words.
    if (!*set) { // a set without codes held (never made by the searches): the empty words address
        record.conditionKind = wordsKind;
        setConditionBits(record, 0);
        return;
    }
    const std::vector<bool>& bits = **set;
    if (bits.size() <= 64) {
        // The size lives in the kind: 5 codes give inPlaceKind + 5, and loadCondition recovers 5
        // by subtracting inPlaceKind.
        record.conditionKind = static_cast<std::uint8_t>(inPlaceKind + bits.size());
        setConditionBits(record, packCodes(bits, 0, bits.size()));
        return;
    }
    std::uint64_t* words = arena.allocate(wordsOfSet(bits.size()));
    // The count is kept in the run, so that freeSubtree can work out the run's length when it
    // gives the run back.
    words[0] = bits.size();
    for (std::size_t from = 0; from < bits.size(); from += 64)
        words[1 + from / 64] = packCodes(bits, from, std::min<std::size_t>(64, bits.size() - from));
    record.conditionKind = wordsKind;
    setConditionBits(record, reinterpret_cast<std::uintptr_t>(words));
}

SplitCondition loadCondition(const tMctsSplitRecord& record) {
    if (record.conditionKind < wordsKind)
        return makeThresholdCondition(valueOfBitsTable[record.conditionKind](conditionBits(record)));
    if (record.conditionKind >= inPlaceKind) {
        std::vector<bool> bits(record.conditionKind - inPlaceKind);
        unpackCodes(conditionBits(record), bits, 0, bits.size());
        return makeValueSetCondition(std::move(bits));
    }
    const std::uint64_t* words = wordsAt(record);
    if (words == nullptr) return SplitCondition{std::in_place_index<1>, tValueSet{}};
    std::vector<bool> bits(words[0]);
    for (std::size_t from = 0; from < bits.size(); from += 64)
        unpackCodes(words[1 + from / 64], bits, from, std::min<std::size_t>(64, bits.size() - from));
    return makeValueSetCondition(std::move(bits));
}

} // namespace

// The root takes the one node record appended here, and heldRows starts with the root's rows at
// depth 0.
template <class T>
MctsSearchTree<T>::MctsSearchTree(std::unique_ptr<LabeledDataSet<T>> rows) {
    nodes.append(tMctsNodeRecord{});
    heldRows.push_back({root, 0, std::move(rows)});
}

template <class T>
float MctsSearchTree<T>::meanValue(tMctsIndex node) const {
    const tMctsNodeRecord& record = nodes[node];
    // A node without visits reads as 0 instead of dividing by zero.
    return record.visitCount == 0 ? 0.0f : record.valueSum / static_cast<float>(record.visitCount);
}

template <class T>
void MctsSearchTree<T>::setStatistics(tMctsIndex node, float sum, std::uint32_t visits) {
    nodes[node].valueSum = sum;
    nodes[node].visitCount = visits;
}

template <class T>
float MctsSearchTree<T>::value(tMctsIndex s) const {
    const tMctsSplitRecord& record = splitRecords[s];
    const tMctsNodeRecord& leftNode = nodes[left(s)];
    const tMctsNodeRecord& rightNode = nodes[right(s)];
    // For example, weights 3 and 1 with child means 2 and 6 give 0.75 × 2 + 0.25 × 6 = 3.
    const float whole = record.leftWeight + record.rightWeight;
    return (record.leftWeight / whole) * (leftNode.valueSum / static_cast<float>(leftNode.visitCount)) +
           (record.rightWeight / whole) * (rightNode.valueSum / static_cast<float>(rightNode.visitCount));
}

template <class T>
tMctsIndex MctsSearchTree<T>::bestSplit(tMctsIndex node) const {
    // Starting from the first split means a list in which no value beats lowestFloat still returns
    // a valid split.
    tMctsIndex best = firstSplit(node);
    float bestValue = lowestFloat;
    for (tMctsIndex s = best; s != noMctsIndex; s = nextSplit(s)) {
        const float v = value(s);
        if (v > bestValue) {
            best = s;
            bestValue = v;
        }
    }
    return best;
}

template <class T>
SplitCondition MctsSearchTree<T>::condition(tMctsIndex s) const {
    return loadCondition(splitRecords[s]);
}

template <class T>
std::uint64_t MctsSearchTree<T>::depth(tMctsIndex node) const {
    std::uint64_t d = 0;
    // For example, node 5 has parentSplit 2, and the climb continues at splitRecords[2].node.
    for (; node != root; ++d) node = splitRecords[parentSplit(node)].node;
    return d;
}

template <class T>
std::vector<tMctsIndex> MctsSearchTree<T>::pathTo(tMctsIndex node) const {
    std::vector<tMctsIndex> path(depth(node) + 1);
    // Fills the path from its last entry upward, so entry 0 ends up as the root.
    for (std::size_t d = path.size(); d-- > 0;) {
        path[d] = node;
        if (node != root) node = splitRecords[parentSplit(node)].node;
    }
    return path;
}

template <class T>
tMctsIndex MctsSearchTree<T>::addSplit(tMctsIndex node, std::size_t featureIndex, const SplitCondition& condition,
                                       float score, float leftWeight, float rightWeight) {
    // The check runs before storeCondition, so a refused split takes no arena words.
    if (made >= maxSplits)
        throw std::length_error("A Monte-Carlo search tree cannot make more than " + std::to_string(maxSplits) +
                                " split nodes.");
    tMctsSplitRecord record;
    record.node = node;
    record.featureIndex = static_cast<std::uint32_t>(featureIndex);
    record.score = score;
    record.leftWeight = leftWeight;
    record.rightWeight = rightWeight;
    storeCondition(record, condition, valueSets);
    tMctsIndex s;
    // The children of a reused position already exist and only need their records reset.
    // Otherwise, appending one split record and two node records keeps nodes.size() at 2 × records
    // + 1, so split s finds its children at 2s + 1 and 2s + 2.
    if (freeSplits != noMctsIndex) {
        s = freeSplits;
        freeSplits = splitRecords[s].next;
        splitRecords[s] = record;
        nodes[left(s)] = tMctsNodeRecord{};
        nodes[right(s)] = tMctsNodeRecord{};
    } else {
        s = static_cast<tMctsIndex>(splitRecords.append(record));
        nodes.append(tMctsNodeRecord{});
        nodes.append(tMctsNodeRecord{});
    }
    if (!hasSplits(node)) {
        // Storing first + 1 leaves 0 free to mean "no splits", and OR keeps the exhausted bit.
        nodes[node].splitsAndMark |= s + 1;
    } else {
        // The list's end: the split node made last when it is this node's, else found by walking.
        tMctsIndex end = lastMade != noMctsIndex && splitRecords[lastMade].node == node ? lastMade : firstSplit(node);
        while (splitRecords[end].next != noMctsIndex) end = splitRecords[end].next;
        splitRecords[end].next = s;
    }
    lastMade = s;
    ++made;
    ++live;
    return s;
}

template <class T>
void MctsSearchTree<T>::addValue(tMctsIndex node, float x) {
    nodes[node].valueSum += x;
    ++nodes[node].visitCount;
}

template <class T>
void MctsSearchTree<T>::backpropagate(tMctsIndex node, float value) {
    float x = value;
    while (true) {
        // Example: a value of 4 arriving at a right child, with weights 1 (left) and 3 (right) and
        // a left mean of 2, goes up as 0.75 × 4 + 0.25 × 2 = 3.5.
        addValue(node, x);
        if (node == root) return;
        const tMctsIndex s = parentSplit(node);
        const tMctsSplitRecord& record = splitRecords[s];
        const bool onRight = isRight(node);
        const float whole = record.leftWeight + record.rightWeight;
        const float own = onRight ? record.rightWeight : record.leftWeight;
        const float other = onRight ? record.leftWeight : record.rightWeight;
        const tMctsNodeRecord& sibling = nodes[onRight ? left(s) : right(s)];
        // Reads the sibling's mean directly, relying on the rule that the search updates both
        // sides of a split together.
        const float otherMean = sibling.valueSum / static_cast<float>(sibling.visitCount);
        x = (own / whole) * x + (other / whole) * otherMean;
        node = record.node;
    }
}

template <class T>
tMctsIndex MctsSearchTree<T>::propagateExhausted(tMctsIndex node) {
    tMctsIndex topmost = noMctsIndex;
    while (true) {
        if (hasSplits(node))
            for (tMctsIndex s = firstSplit(node); s != noMctsIndex; s = nextSplit(s))
                if (!splitExhausted(s)) return topmost;
        markExhausted(node);
        topmost = node;
        if (node == root) return topmost;
        const tMctsIndex s = parentSplit(node);
        // A split with a sibling still live is not exhausted, so nothing above it can be.
        if (!splitExhausted(s)) return topmost;
        node = splitRecords[s].node;
    }
}

template <class T>
void MctsSearchTree<T>::prune(tMctsIndex node) {
    if (!hasSplits(node)) return;
    // bestSplit is taken before anything is freed, while all the values can still be read.
    const tMctsIndex best = bestSplit(node);
    for (tMctsIndex s = firstSplit(node); s != noMctsIndex;) {
        const tMctsIndex next = nextSplit(s);
        if (s != best) freeSubtree(s);
        s = next;
    }
    // The best split becomes the node's whole list, and the node's exhausted bit is kept.
    splitRecords[best].next = noMctsIndex;
    nodes[node].splitsAndMark = (nodes[node].splitsAndMark & exhaustedBit) | (best + 1);
    // If lastMade is no longer the end of a list that is still live, addSplit falls back to
    // walking the list.
    if (lastMade != best) lastMade = noMctsIndex;
}

template <class T>
void MctsSearchTree<T>::freeSubtree(tMctsIndex top) {
    // An explicit stack, so deep subtrees do not recurse. Child node records are left as they are
    // here; addSplit resets them when the position is reused.
    std::vector<tMctsIndex> pending{top};
    while (!pending.empty()) {
        const tMctsIndex s = pending.back();
        pending.pop_back();
        for (const tMctsIndex child : {left(s), right(s)})
            if (hasSplits(child))
                for (tMctsIndex below = firstSplit(child); below != noMctsIndex; below = nextSplit(below))
                    pending.push_back(below);
        tMctsSplitRecord& record = splitRecords[s];
        if (record.conditionKind == wordsKind && wordsAt(record) != nullptr)
            valueSets.giveBack(wordsAt(record), wordsOfSet(wordsAt(record)[0]));
        if (lastMade == s) lastMade = noMctsIndex;
        record.next = freeSplits;
        freeSplits = s;
        --live;
    }
}

template <class T>
std::unique_ptr<LabeledDataSet<T>> MctsSearchTree<T>::takeRootRows() {
    // Relies on heldRows still holding the root entry placed by the constructor.
    std::unique_ptr<LabeledDataSet<T>> rows = std::move(heldRows.front().rows);
    heldRows.clear();
    return rows;
}

template <class T>
std::size_t MctsSearchTree<T>::mappedBytes() const {
    return nodes.mappedBytes() + splitRecords.mappedBytes() + valueSets.mappedBytes();
}

template <class T>
void MctsSearchTree<T>::release() {
    // `made` is left unchanged, so madeSplitCount still reports the total after the tree is
    // released.
    heldRows.clear();
    nodes.clear();
    splitRecords.clear();
    valueSets.clear();
    freeSplits = lastMade = noMctsIndex;
    live = 0;
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(MctsSearchTree)

} // namespace koML
