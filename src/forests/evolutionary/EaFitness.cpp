#include "forests/evolutionary/EaFitness.h"

#include "classifiers/Classifier.h"
#include "core/DataSet.h"
#include "core/Terminal.h"

#include <cstring>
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

// The test every split of a tree has, or `other` when they differ (a single leaf: thresholdF32,
// which no step reads).
tFlatTest commonTest(const tFlatTree& tree) {
    tFlatTest common = tFlatTest::leaf;
    for (std::size_t p = 0; p < tree.size(); ++p) {
        const tFlatTest test = tree[p].test;
        if (test == tFlatTest::leaf || test == common) continue;
        if (common != tFlatTest::leaf) return tFlatTest::other;
        common = test;
    }
    if (common == tFlatTest::leaf || common == tFlatTest::thresholdF32) return tFlatTest::thresholdF32;
    if (common == tFlatTest::thresholdF64) return tFlatTest::thresholdF64;
    return tFlatTest::other;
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
    records.assign(rows.size() * recordSize / 8, 0);
    auto* bytes = reinterpret_cast<unsigned char*>(records.data());
    for (std::size_t f = 0; f < columns.size(); ++f)
        gather(columns[f]->data, rows, bytes + offsets[f], recordSize, valueSizes[columns[f]->data.dataType()]);
}

template <class T>
template <tFlatTest Test>
void tFitnessRows<T>::countRows(const tFlatTree& tree, std::vector<tClassCounts>& counts) const {
    // Locals, so that the walk keeps them in registers.
    const tFlatNode* const nodes = tree.data();
    const std::uint64_t* const words = tree.setWords();
    const auto* const bytes = reinterpret_cast<const unsigned char*>(records.data());
    const std::size_t size = recordSize;
    const std::size_t* const offset = offsets.data();
    // The position of the node that follows `position` for the row at `i`: its second child when
    // the split's test holds for the row's value, else its first.
    const auto next = [=, this](std::size_t position, std::size_t i) {
        const tFlatNode& node = nodes[position];
        const auto value = [&]<class V>() { return load<V>(bytes + i * size + offset[node.feature]); };
        bool second = false;
        switch (Test == tFlatTest::other ? node.test : Test) {
        case tFlatTest::thresholdF32: second = !(value.template operator()<float>() < node.value.f32); break;
        case tFlatTest::thresholdF64: second = !(value.template operator()<double>() < node.value.f64); break;
        case tFlatTest::setBool:
        case tFlatTest::setU8: second = inSet(words, node, value.template operator()<unsigned char>()); break;
        case tFlatTest::setU16: second = inSet(words, node, value.template operator()<unsigned short>()); break;
        case tFlatTest::setU32: second = inSet(words, node, value.template operator()<unsigned int>()); break;
        case tFlatTest::setU64: second = inSet(words, node, value.template operator()<unsigned long long>()); break;
        case tFlatTest::other:
            second = features->attributes.at(node.feature)->test(tree.otherCondition(position),
                                                                 inputs.at(node.feature)->get(rows[i]));
            break;
        case tFlatTest::leaf: return position;
        }
        // Without a branch: which child a row takes is as good as random, and a mispredicted jump
        // per step would cost more than the step itself.
        const std::size_t first = position + 1;
        return first + (static_cast<std::size_t>(node.second) - first) * static_cast<std::size_t>(second);
    };
    const auto isLeaf = [nodes](std::size_t position) { return nodes[position].test == tFlatTest::leaf; };
    const auto count = [&](std::size_t i, std::size_t leaf) {
        const std::uint64_t code = codes[i];
        if (labelOfClass<T>(nodes[leaf].feature) == labelOfClass<T>(code)) ++counts[code].correct;
        else ++counts[code].wrong;
    };
    const std::size_t n = rows.size();
    std::size_t i = 0;
    for (; i + sideBySide <= n; i += sideBySide) {
        std::size_t at[sideBySide] = {};
        bool moving = true;
        while (moving) {
            moving = false;
            for (std::size_t j = 0; j < sideBySide; ++j) {
                if (isLeaf(at[j])) continue;
                at[j] = next(at[j], i + j);
                moving = true;
            }
        }
        for (std::size_t j = 0; j < sideBySide; ++j) count(i + j, at[j]);
    }
    for (; i < n; ++i) {
        std::size_t at = 0;
        while (!isLeaf(at)) at = next(at, i);
        count(i, at);
    }
}

template <class T>
float tFitnessRows<T>::fitness(const tFlatTree& tree) const {
    std::vector<tClassCounts>& local = counts.local();
    local.assign(classCount, tClassCounts{});
    switch (commonTest(tree)) {
    case tFlatTest::thresholdF32: countRows<tFlatTest::thresholdF32>(tree, local); break;
    case tFlatTest::thresholdF64: countRows<tFlatTest::thresholdF64>(tree, local); break;
    default: countRows<tFlatTest::other>(tree, local); break;
    }
    return accuracyFitness(local);
}

template <class T>
tIndividual evaluateFitness(tIndividual individual, const tFitnessRows<T>& rows) {
    if (individual.weight == notEvaluated) individual.weight = rows.fitness(individual.tree);
    return individual;
}

#define TOVAN_EA_FITNESS_INSTANCE(T) \
    template class tFitnessRows<T>;  \
    template tIndividual evaluateFitness<T>(tIndividual, const tFitnessRows<T>&);
TOVAN_EACH_LABEL_TYPE(TOVAN_EA_FITNESS_INSTANCE)
#undef TOVAN_EA_FITNESS_INSTANCE

} // namespace koML::ea
