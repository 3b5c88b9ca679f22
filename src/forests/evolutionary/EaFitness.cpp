#include "forests/evolutionary/EaFitness.h"

#include "core/DataSet.h"
#include "core/Terminal.h"
#include "core/Instances.h"

#include <algorithm>
#include <numeric>
#include <span>
#include <stdexcept>
#include <string>

namespace koML::ea {

template <class T>
tFitnessRows<T>::tFitnessRows(const LabeledDataSet<T>& data)
    : features(makeFeatureTable(*data.data)), columns(data.data->inputs.size()), classCount(data.classCount()) {
    const std::vector<tWeightedIndex>& rows = data.rows();
    codes.reserve(rows.size());
    for (const tWeightedIndex& index : rows) {
        const auto code = static_cast<std::uint64_t>(data.label(index.row));
        if (code >= classCount)
            koTerminal::exitProgram("EaForest: the label " + std::to_string(code) + " of row " +
                                    std::to_string(index.row) + " is not below the number of classes (" +
                                    std::to_string(classCount) + ").");
        codes.push_back(code);
    }
    for (std::size_t f = 0; f < columns.size(); ++f) {
        const Feature& feature = *data.data->inputs[f];
        columns[f].reserve(rows.size());
        for (const tWeightedIndex& index : rows) columns[f].push_back(feature.get(index.row));
    }
}

template <class T>
float tFitnessRows<T>::fitness(const tClassificationNode& root) const {
    tScratch& local = scratch.local();
    if (local.positions.size() != codes.size()) {
        local.positions.resize(codes.size());
        std::iota(local.positions.begin(), local.positions.end(), std::size_t{0});
    }
    local.counts.assign(classCount, tClassCounts{});
    local.stack.clear();
    local.stack.emplace_back(&root, 0, codes.size());
    std::size_t* positions = local.positions.data();
    while (!local.stack.empty()) {
        const auto [node, begin, end] = local.stack.back();
        local.stack.pop_back();
        if (begin == end) continue;
        if (node->index() != 1) {
            const tClassificationLeaf& leaf = std::get<2>(*node);
            const T predicted =
                labelOfClass<T>(firstMaximumClass(std::span<const float>(leaf.classWeights.get(), leaf.classCount)));
            for (std::size_t i = begin; i < end; ++i) {
                const std::uint64_t code = codes[positions[i]];
                if (labelOfClass<T>(code) == predicted) ++local.counts[code].correct;
                else ++local.counts[code].wrong;
            }
            continue;
        }
        const tClassificationSplit& split = *std::get<1>(*node);
        if (!split.first || !split.second) throw std::invalid_argument("classification split without a child");
        const IAttribute& attribute = *features->attributes.at(split.featureIndex);
        const std::vector<DataValue>& column = columns.at(split.featureIndex);
        // Rows whose test is false go to the first child, the others to the second.
        std::size_t* middle = std::partition(positions + begin, positions + end, [&](std::size_t position) {
            return !attribute.test(split.condition, column[position]);
        });
        const auto cut = static_cast<std::size_t>(middle - positions);
        local.stack.emplace_back(split.second.get(), cut, end);
        local.stack.emplace_back(split.first.get(), begin, cut);
    }
    return accuracyFitness(local.counts);
}

template <class T>
tWeightedClassificationTree evaluateFitness(tWeightedClassificationTree individual, const tFitnessRows<T>& rows) {
    if (individual.weight == notEvaluated) individual.weight = rows.fitness(*individual.root);
    return individual;
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(tFitnessRows)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(evaluateFitness)

} // namespace koML::ea
