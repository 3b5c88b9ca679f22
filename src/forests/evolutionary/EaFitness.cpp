#include "forests/evolutionary/EaFitness.h"

#include "classifiers/Classifier.h"
#include "core/DataSet.h"
#include "core/Instances.h"
#include "core/Terminal.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <type_traits>
#include <variant>

namespace koML::ea {

namespace {

// Rows walked side by side through one tree: their steps are independent, so the loads of one
// row's next node and value overlap those of the others instead of waiting in turn.
constexpr std::size_t sideBySide = 8;

bool inSet(const std::uint64_t* words, const tFlatNode& node, unsigned long long code) {
    if (code >= node.value.span.size) codeBeyondSet(code, node.value.span.size);
    return ((words[node.value.span.offset + code / 64] >> (code % 64)) & 1u) != 0;
}

// The bytes a value of each data type takes in a record (bool as one byte; void has none).
constexpr std::size_t valueSizes[dataTypeCount] = {0, 1, 1, 2, 4, 8, 1, 2, 4, 8, 4, 8};

template <class V>
V load(const unsigned char* at) {
    V value;
    std::memcpy(&value, at, sizeof(V));
    return value;
}

// Copies a column's values of the given rows into the records, `size` bytes each.
void gather(const DataColumn& column, const std::vector<std::uint64_t>& rows, unsigned char* records,
            std::size_t recordSize, std::size_t size) {
    if (size == 0) return;
    if (column.dataType() == dataTypeBool) {
        const std::vector<bool>& bits = column.values<bool>();
        for (std::size_t i = 0; i < rows.size(); ++i) records[i * recordSize] = bits[rows[i]] ? 1 : 0;
        return;
    }
    std::visit(
        [&](const auto& storage) {
            using S = std::decay_t<decltype(storage)>;
            if constexpr (!std::is_same_v<S, std::monostate> && !std::is_same_v<S, std::vector<bool>>)
                for (std::size_t i = 0; i < rows.size(); ++i)
                    std::memcpy(records + i * recordSize, &storage[rows[i]], sizeof(storage[0]));
        },
        column.rawStorage());
}

// Where the rows' values lie: record i at bytes + i * size, a feature's value at its offset.
struct tRecords {
    const unsigned char* bytes;
    std::size_t size;
    const std::size_t* offsets;
};

// Whether the test of a split holds for the row at `i`, read as Test (`other`: as the node's own
// test); a split that its attribute tests itself asks rows.otherHolds.
template <tFlatTest Test, class Rows>
inline bool holds(const tFlatTree& tree, std::size_t position, const tRecords& records, std::size_t i, const Rows& rows) {
    const tFlatNode& node = tree[position];
    const unsigned char* at = records.bytes + i * records.size + records.offsets[node.feature];
    switch (Test == tFlatTest::other ? node.test : Test) {
    case tFlatTest::thresholdF32: return !(load<float>(at) < node.value.f32);
    case tFlatTest::thresholdF64: return !(load<double>(at) < node.value.f64);
    case tFlatTest::setBool:
    case tFlatTest::setU8: return inSet(tree.setWords(), node, load<unsigned char>(at));
    case tFlatTest::setU16: return inSet(tree.setWords(), node, load<unsigned short>(at));
    case tFlatTest::setU32: return inSet(tree.setWords(), node, load<unsigned int>(at));
    case tFlatTest::setU64: return inSet(tree.setWords(), node, load<unsigned long long>(at));
    case tFlatTest::other: return rows.otherHolds(tree, position, i);
    case tFlatTest::leaf: break;
    }
    return false;
}

// The child of a split that a row takes, without a branch: which child a row takes is as good as
// random, and a mispredicted jump per step would cost more than the step itself.
inline std::size_t childOf(const tFlatNode& node, std::size_t position, bool second) {
    const std::size_t first = position + 1;
    return first + (static_cast<std::size_t>(node.second) - first) * static_cast<std::size_t>(second);
}

} // namespace

template <class T>
tFitnessRows<T>::tFitnessRows(const LabeledDataSet<T>& data)
    : features(makeFeatureTable(*data.data)), classCount(data.classCount()) {
    const std::vector<tWeightedIndex>& viewRows = data.rows();
    rows.reserve(viewRows.size());
    codes.reserve(viewRows.size());
    for (const tWeightedIndex& index : viewRows) {
        const auto code = static_cast<std::uint64_t>(data.label(index.row));
        if (code >= classCount)
            koTerminal::exitProgram("EaForest: the label " + std::to_string(code) + " of row " +
                                    std::to_string(index.row) + " is not below the number of classes (" +
                                    std::to_string(classCount) + ").");
        rows.push_back(index.row);
        codes.push_back(code);
    }
    // A feature's column holds its attribute's data type (Feature), which is the type each split's
    // test reads. Values are laid out largest first, so that each lies at a multiple of its size.
    const std::vector<const Feature*>& columns = data.data->inputs;
    inputs = columns;
    offsets.assign(columns.size(), 0);
    for (std::size_t size : {8u, 4u, 2u, 1u})
        for (std::size_t f = 0; f < columns.size(); ++f)
            if (valueSizes[columns[f]->data.dataType()] == size) {
                offsets[f] = recordSize;
                recordSize += size;
            }
    recordSize = (recordSize + 7) / 8 * 8;
    values.assign(rows.size() * recordSize / 8, 0);
    allPositions.resize(rows.size());
    std::iota(allPositions.begin(), allPositions.end(), std::size_t{0});
    if (rows.empty()) return; // no records: nothing to gather, and no storage to point into
    auto* bytes = reinterpret_cast<unsigned char*>(values.data());
    for (std::size_t f = 0; f < columns.size(); ++f)
        gather(columns[f]->data, rows, bytes + offsets[f], recordSize, valueSizes[columns[f]->data.dataType()]);
}

template <class T>
bool tFitnessRows<T>::otherHolds(const tFlatTree& tree, std::size_t split, std::size_t i) const {
    return features->attributes.at(tree[split].feature)->test(tree.otherCondition(split),
                                                              inputs.at(tree[split].feature)->get(rows[i]));
}

template <class T>
template <tFlatTest Test>
void tFitnessRows<T>::countRows(const tFlatTree& tree, std::size_t start, std::span<const std::size_t> positions,
                                std::vector<tClassCounts>& counts) const {
    // Locals, so that the walk keeps them in registers.
    const tFlatNode* const nodes = tree.data();
    const tRecords records{reinterpret_cast<const unsigned char*>(values.data()), recordSize, offsets.data()};
    const auto next = [&](std::size_t position, std::size_t i) {
        return childOf(nodes[position], position, holds<Test>(tree, position, records, i, *this));
    };
    const auto isLeaf = [nodes](std::size_t position) { return nodes[position].test == tFlatTest::leaf; };
    const auto count = [&](std::size_t i, std::size_t leaf) {
        const std::uint64_t code = codes[i];
        if (labelOfClass<T>(nodes[leaf].feature) == labelOfClass<T>(code)) ++counts[code].correct;
        else ++counts[code].wrong;
    };
    const std::size_t n = positions.size();
    std::size_t k = 0;
    for (; k + sideBySide <= n; k += sideBySide) {
        std::size_t at[sideBySide];
        std::fill(at, at + sideBySide, start);
        bool moving = true;
        while (moving) {
            moving = false;
            for (std::size_t j = 0; j < sideBySide; ++j) {
                if (isLeaf(at[j])) continue;
                at[j] = next(at[j], positions[k + j]);
                moving = true;
            }
        }
        for (std::size_t j = 0; j < sideBySide; ++j) count(positions[k + j], at[j]);
    }
    for (; k < n; ++k) {
        std::size_t at = start;
        while (!isLeaf(at)) at = next(at, positions[k]);
        count(positions[k], at);
    }
}

template <class T>
void tFitnessRows<T>::countFrom(const tFlatTree& tree, std::size_t start, std::span<const std::size_t> positions,
                                std::vector<tClassCounts>& counts) const {
    switch (tree.commonTest()) {
    case tFlatTest::leaf: // no step to take
    case tFlatTest::thresholdF32: countRows<tFlatTest::thresholdF32>(tree, start, positions, counts); break;
    case tFlatTest::thresholdF64: countRows<tFlatTest::thresholdF64>(tree, start, positions, counts); break;
    default: countRows<tFlatTest::other>(tree, start, positions, counts); break;
    }
}

template <class T>
std::vector<tClassCounts> tFitnessRows<T>::counts(const tFlatTree& tree) const {
    std::vector<tClassCounts> result(classCount);
    countFrom(tree, 0, allPositions, result);
    return result;
}

template <class T>
template <tFlatTest Test>
void tFitnessRows<T>::findRowsReaching(const tFlatTree& tree, std::size_t node, std::vector<std::size_t>& reaching) const {
    // A row reaches the node when it takes the way down to it at every split above it (in
    // pre-order, the node lies in a split's first subtree exactly when it comes before the second).
    const tRecords records{reinterpret_cast<const unsigned char*>(values.data()), recordSize, offsets.data()};
    const std::vector<std::size_t>* source = &allPositions;
    reaching.clear();
    for (std::size_t position = 0; position != node;) {
        const bool second = node >= tree[position].second;
        std::size_t kept = 0;
        reaching.resize(source->size());
        for (const std::size_t i : *source) {
            reaching[kept] = i;
            kept += holds<Test>(tree, position, records, i, *this) == second ? 1 : 0;
        }
        reaching.resize(kept);
        source = &reaching;
        position = childOf(tree[position], position, second);
    }
    if (source != &reaching) reaching = allPositions;
}

template <class T>
const std::vector<std::size_t>& tFitnessRows<T>::rowsReaching(const tFlatTree& tree, std::size_t node) const {
    std::vector<std::size_t>& reaching = scratch.local();
    switch (tree.commonTest()) {
    case tFlatTest::thresholdF32: findRowsReaching<tFlatTest::thresholdF32>(tree, node, reaching); break;
    case tFlatTest::thresholdF64: findRowsReaching<tFlatTest::thresholdF64>(tree, node, reaching); break;
    default: findRowsReaching<tFlatTest::other>(tree, node, reaching); break;
    }
    return reaching;
}

template <class T>
std::vector<tClassCounts> tFitnessRows<T>::countsAt(const tFlatTree& tree, std::size_t node) const {
    std::vector<tClassCounts> result(classCount);
    countFrom(tree, node, rowsReaching(tree, node), result);
    return result;
}

template <class T>
std::vector<tClassCounts> tFitnessRows<T>::graftCounts(const tFlatTree& into, std::span<const tClassCounts> intoCounts,
                                                       std::size_t graftAt, const tFlatTree& from,
                                                       std::size_t graft) const {
    // The predictions of the rows that reach graftAt in the old subtree leave the counts, those in
    // the graft enter them.
    const std::vector<std::size_t>& reaching = rowsReaching(into, graftAt);
    std::vector<tClassCounts> before(classCount), after(classCount);
    countFrom(into, graftAt, reaching, before);
    countFrom(from, graft, reaching, after);
    std::vector<tClassCounts> result(intoCounts.begin(), intoCounts.end());
    changeCounts(result, before, after);
    return result;
}

template <class T>
tIndividual evaluateFitness(tIndividual individual, const tFitnessRows<T>& rows) {
    if (individual.weight != notEvaluated) return individual;
    // Known counts (a crossover child's, or a mutated individual's, brought up to date by the
    // change) give the fitness; otherwise the tree's rows are counted.
    if (individual.counts.empty()) individual.counts = rows.counts(individual.tree);
    individual.weight = accuracyFitness(individual.counts);
    return individual;
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(tFitnessRows)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(evaluateFitness)

} // namespace koML::ea
