#pragma once

// Small learning problems built in memory: attributes, typed columns and labelled views.

#include "core/Attribute.h"
#include "core/DataSet.h"
#include "core/LabeledDataSet.h"
#include "trees/PartitionTree.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace greedyTest {

template <class V>
std::unique_ptr<koML::IAttribute> numerical(const std::string& name, V min, V max) {
    return koML::makeNumericalAttribute[koML::dataTypeIdOf<V>](name, koML::tBounds{koML::DataValue(min),
                                                                                   koML::DataValue(max)});
}

template <class V>
std::unique_ptr<koML::IAttribute> nominal(const std::string& name, std::size_t valueCount, bool ordered = false) {
    std::vector<std::string> values;
    for (std::size_t i = 0; i < valueCount; ++i) values.push_back(name + std::to_string(i));
    return koML::makeNominalAttribute[koML::dataTypeIdOf<V>](name, std::move(values), ordered);
}

// Owns attributes and columns; `io` lists the inputs in the order they were added.
class tProblem {
public:
    explicit tProblem(std::size_t rowCount) : rowCount(rowCount) {}

    // Adds an input column of value type V (values.size() must be the row count); returns its index.
    template <class V>
    std::size_t input(std::unique_ptr<koML::IAttribute> attribute, const std::vector<V>& values) {
        io.inputs.push_back(&addColumn(std::move(attribute), values));
        return io.inputs.size() - 1;
    }
    // A void input (no storage).
    std::size_t voidInput(const std::string& name) {
        auto attribute = koML::makeNumericalAttribute[0](name, koML::tBounds{});
        auto feature = std::make_unique<koML::Feature>(name, attribute.get(), rowCount);
        attributes.push_back(std::move(attribute));
        features.push_back(std::move(feature));
        io.inputs.push_back(features.back().get());
        return io.inputs.size() - 1;
    }
    // The label column: a nominal attribute with `classCount` values and code type T.
    template <class T>
    void output(std::size_t classCount, const std::vector<T>& labels) {
        io.output = &addColumn(nominal<T>("class", classCount), labels);
    }

    // A view over the rows with the given weights (1 each when empty).
    template <class T>
    std::unique_ptr<koML::LabeledDataSet<T>> view(const std::vector<float>& weights = {}) const {
        auto result = std::make_unique<koML::LabeledDataSet<T>>(&io);
        for (std::size_t r = 0; r < rowCount; ++r) result->addRow(r, weights.empty() ? 1.0f : weights[r]);
        return result;
    }

    std::size_t rowCount;
    koML::tInputOutputFeatures io;

private:
    template <class V>
    const koML::Feature& addColumn(std::unique_ptr<koML::IAttribute> attribute, const std::vector<V>& values) {
        auto feature = std::make_unique<koML::Feature>("f" + std::to_string(features.size()), attribute.get(),
                                                       rowCount);
        auto& storage = feature->data.template values<V>();
        for (std::size_t r = 0; r < rowCount; ++r) storage[r] = values[r];
        attributes.push_back(std::move(attribute));
        features.push_back(std::move(feature));
        return *features.back();
    }

    std::vector<std::unique_ptr<koML::IAttribute>> attributes;
    std::vector<std::unique_ptr<koML::Feature>> features;
};

// Positions 0 .. n-1.
inline std::vector<std::size_t> allPositions(std::size_t n) {
    std::vector<std::size_t> positions(n);
    for (std::size_t i = 0; i < n; ++i) positions[i] = i;
    return positions;
}

template <class T>
const koML::LabeledDataSet<T>& leafView(const koML::tPartitionNode<T>& node) {
    return *std::get<2>(node);
}
template <class T>
const koML::tPartitionSplit<T>& splitOf(const koML::tPartitionNode<T>& node) {
    return *std::get<1>(node);
}

// The number of inner nodes of a partition tree.
template <class T>
std::size_t countSplits(const koML::tPartitionNode<T>& root) {
    std::size_t splits = 0;
    std::vector<const koML::tPartitionNode<T>*> pending{&root};
    while (!pending.empty()) {
        const koML::tPartitionNode<T>* node = pending.back();
        pending.pop_back();
        if (node->index() != 1) continue;
        ++splits;
        pending.push_back(splitOf(*node).first.get());
        pending.push_back(splitOf(*node).second.get());
    }
    return splits;
}

// Two conditions of the same kind and value (value sets compared bit by bit).
inline bool sameCondition(const koML::SplitCondition& a, const koML::SplitCondition& b) {
    if (a.index() != b.index()) return false;
    if (a.index() == 0) return std::get<0>(a) == std::get<0>(b);
    const koML::tValueSet& x = std::get<1>(a);
    const koML::tValueSet& y = std::get<1>(b);
    return x && y && *x == *y;
}

// The data-set rows of a view, in list order.
template <class T>
std::vector<std::uint64_t> rowIndices(const koML::LabeledDataSet<T>& view) {
    std::vector<std::uint64_t> rows;
    for (const koML::tWeightedIndex& row : view.rows()) rows.push_back(row.row);
    return rows;
}

} // namespace greedyTest
