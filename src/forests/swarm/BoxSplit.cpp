#include "forests/swarm/BoxSplit.h"

#include "core/Random.h"
#include "core/Terminal.h"
#include "growers/greedy/SplitScore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace koML {

namespace {

// The number of coordinates an attribute takes in a position.
std::size_t coordinatesOf(const IAttribute& attribute) {
    const Attribute& data = asAttribute(attribute);
    return data.isNominal() ? data.valueCount() : 1;
}

// A numerical column's values over the rows, in the column's own type ("bool" as bytes).
tBoxFitnessContext::tValues gatherValues(const DataColumn& column, const std::vector<tWeightedIndex>& rows) {
    return std::visit(
        [&rows](const auto& storage) -> tBoxFitnessContext::tValues {
            using S = std::decay_t<decltype(storage)>;
            if constexpr (std::is_same_v<S, std::monostate>) {
                return std::monostate{};
            } else {
                using V = std::conditional_t<std::is_same_v<S, std::vector<bool>>, unsigned char, typename S::value_type>;
                std::vector<V> values;
                values.reserve(rows.size());
                for (const tWeightedIndex& row : rows) values.push_back(static_cast<V>(storage[row.row]));
                return values;
            }
        },
        column.rawStorage());
}

// A nominal column's codes over the rows; a code beyond the attribute's values ends the program.
std::vector<std::uint32_t> gatherCodes(const DataColumn& column, std::size_t valueCount,
                                       const std::vector<tWeightedIndex>& rows) {
    std::vector<std::uint32_t> codes;
    codes.reserve(rows.size());
    std::visit(
        [&](const auto& storage) {
            using S = std::decay_t<decltype(storage)>;
            if constexpr (std::is_same_v<S, std::monostate>) {
                koTerminal::exitProgram(std::string("A nominal feature has no value codes."));
            } else {
                for (const tWeightedIndex& row : rows) {
                    const auto code = static_cast<unsigned long long>(storage[row.row]);
                    if (code >= valueCount)
                        koTerminal::exitProgram("Value code " + std::to_string(code) +
                                                " is beyond the value set of a split (" + std::to_string(valueCount) +
                                                " values).");
                    codes.push_back(static_cast<std::uint32_t>(code));
                }
            }
        },
        column.rawStorage());
    return codes;
}

// A threshold as a value of the gathered type V ("bool" thresholds as bytes 0 and 1).
template <class V>
V thresholdAs(const DataValue& threshold) {
    if constexpr (std::is_same_v<V, unsigned char>) {
        if (threshold.index() == dataTypeBool) return std::get<bool>(threshold) ? 1 : 0;
    }
    return std::get<V>(threshold);
}

// flags[r] &= !(values[r] < t) (a NaN value or threshold holds), in blocks of a fixed number of
// rows, which the compiler turns into vector instructions.
template <class V>
void andNotBelow(unsigned char* __restrict flags, const V* __restrict values, std::size_t n, V t) {
    constexpr std::size_t block = 16;
    std::size_t r = 0;
    for (; r + block <= n; r += block)
        for (std::size_t j = 0; j < block; ++j) flags[r + j] &= static_cast<unsigned char>(!(values[r + j] < t));
    for (; r < n; ++r) flags[r] &= static_cast<unsigned char>(!(values[r] < t));
}

// With every weight 1 the class weights of a side are row counts, and a float sum of ones in any
// order is the exact count below 2^24: counting gives the row-order float sums exactly.
bool unitWeightsOf(const std::vector<float>& weights) {
    if (weights.size() >= (std::size_t{1} << 24)) return false;
    return std::all_of(weights.begin(), weights.end(), [](float w) { return w == 1.0f; });
}

} // namespace

std::size_t boxDimensions(const tBoxBuilderContext& context) {
    std::size_t dimensions = 0;
    for (std::size_t f : *context.sample) dimensions += coordinatesOf(*context.features->attributes.at(f));
    return dimensions;
}

std::vector<tBoxCondition> makeBoxSplit(const tBoxBuilderContext& context, const DynamicArray& position) {
    std::vector<tBoxCondition> conditions;
    conditions.reserve(context.sample->size());
    std::size_t offset = 0;
    for (std::size_t f : *context.sample) {
        const IAttribute& attribute = *context.features->attributes.at(f);
        conditions.push_back(tBoxCondition{f, attribute.splitFromFloats(position.view(), offset)});
        offset += coordinatesOf(attribute);
    }
    return conditions;
}

tBoxFitnessContext::tBoxFitnessContext(const tBoxBuilderContext& box, const tInputOutputFeatures& data,
                                       const std::vector<tWeightedIndex>& rows, std::vector<std::size_t> labels,
                                       std::size_t classCount, float total)
    : labels(std::move(labels)), classCount(classCount), total(total), inside(rows.size()),
      classSums(2 * classCount) {
    columns.reserve(box.sample->size());
    std::size_t offset = 0;
    for (std::size_t f : *box.sample) {
        const IAttribute* attribute = box.features->attributes.at(f);
        const Attribute& attributeData = asAttribute(*attribute);
        const DataColumn& column = data.inputs.at(f)->data;
        tColumn gathered{attribute, offset, 0, attributeData.isNominal(), {}, {}, {}};
        if (gathered.nominal) {
            gathered.valueCount = attributeData.valueCount();
            gathered.codes = gatherCodes(column, gathered.valueCount, rows);
            gathered.set.resize(gathered.valueCount);
        } else {
            gathered.values = gatherValues(column, rows);
        }
        offset += coordinatesOf(*attribute);
        columns.push_back(std::move(gathered));
    }
    weights.reserve(rows.size());
    for (const tWeightedIndex& row : rows) weights.push_back(row.weight);
    unitWeights = unitWeightsOf(weights);
    if (unitWeights) {
        classCounts.assign(classCount, 0);
        for (std::size_t label : this->labels) ++classCounts[label];
        insideCounts.resize(countLanes * classCount);
    }
}

void tBoxFitnessContext::applyThreshold(const tColumn& column, const DataValue& threshold) {
    std::visit(
        [&](const auto& values) {
            using S = std::decay_t<decltype(values)>;
            if constexpr (!std::is_same_v<S, std::monostate>) { // a "void" condition always holds
                using V = typename S::value_type;
                andNotBelow<V>(inside.data(), values.data(), values.size(), thresholdAs<V>(threshold));
            }
        },
        column.values);
}

void tBoxFitnessContext::applySet(const tColumn& column) {
    const std::size_t n = column.codes.size();
    const std::uint32_t* codes = column.codes.data();
    const unsigned char* set = column.set.data();
    unsigned char* flags = inside.data();
    for (std::size_t r = 0; r < n; ++r) flags[r] &= set[codes[r]];
}

float tBoxFitnessContext::fitness(const DynamicArray& position) {
    std::fill(inside.begin(), inside.end(), static_cast<unsigned char>(1));
    for (tColumn& column : columns) {
        if (!column.nominal) {
            const SplitCondition condition = column.attribute->splitFromFloats(position.view(), column.offset);
            applyThreshold(column, std::get<0>(condition));
            continue;
        }
        // The value set as IAttribute::splitFromFloats draws it, one draw per value in code order,
        // without allocating.
        for (std::size_t i = 0; i < column.valueCount; ++i) {
            const float u = randomFloat();
            const float p = position[column.offset + i];
            column.set[i] = std::isnan(p) || p > u ? 1 : 0;
        }
        applySet(column);
    }

    float sideTotals[2] = {0.0f, 0.0f};
    if (unitWeights) {
        countSides(sideTotals);
    } else {
        std::fill(classSums.begin(), classSums.end(), 0.0f);
        const std::size_t n = weights.size();
        for (std::size_t r = 0; r < n; ++r) {
            const unsigned char side = inside[r];
            classSums[side * classCount + labels[r]] += weights[r];
            sideTotals[side] += weights[r];
        }
    }
    const float outsideEntropy = entropyOfWeightsByReciprocal(classSums.data(), classCount, sideTotals[0]);
    const float insideEntropy = entropyOfWeightsByReciprocal(classSums.data() + classCount, classCount, sideTotals[1]);
    float sum = sideTotals[0] * outsideEntropy;
    sum = sideTotals[1] * insideEntropy + sum;
    return -(sum / total);
}

void tBoxFitnessContext::countSides(float sideTotals[2]) {
    // The inside rows of each class, counted in interleaved lanes so that neighbouring rows of
    // one class do not wait for each other; the outside rows are the rest.
    std::fill(insideCounts.begin(), insideCounts.end(), 0u);
    const std::size_t n = labels.size();
    const std::size_t* label = labels.data();
    const unsigned char* flags = inside.data();
    std::uint32_t* lanes = insideCounts.data();
    std::size_t r = 0;
    for (; r + countLanes <= n; r += countLanes)
        for (std::size_t j = 0; j < countLanes; ++j) lanes[j * classCount + label[r + j]] += flags[r + j];
    for (; r < n; ++r) lanes[label[r]] += flags[r];
    std::uint32_t outsideTotal = 0;
    std::uint32_t insideTotal = 0;
    for (std::size_t c = 0; c < classCount; ++c) {
        std::uint32_t in = 0;
        for (std::size_t j = 0; j < countLanes; ++j) in += lanes[j * classCount + c];
        const std::uint32_t out = classCounts[c] - in;
        classSums[c] = static_cast<float>(out);
        classSums[classCount + c] = static_cast<float>(in);
        outsideTotal += out;
        insideTotal += in;
    }
    sideTotals[0] = static_cast<float>(outsideTotal);
    sideTotals[1] = static_cast<float>(insideTotal);
}

const std::vector<unsigned char>& tBoxFitnessContext::insideFlags(const std::vector<tBoxCondition>& conditions) {
    if (conditions.size() != columns.size())
        throw std::invalid_argument("insideFlags: a box of another feature sample");
    std::fill(inside.begin(), inside.end(), static_cast<unsigned char>(1));
    for (std::size_t c = 0; c < conditions.size(); ++c) {
        tColumn& column = columns[c];
        const SplitCondition& condition = conditions[c].condition;
        if (!column.nominal) {
            applyThreshold(column, std::get<0>(condition));
            continue;
        }
        const std::vector<bool>& set = *std::get<1>(condition);
        if (set.size() != column.valueCount) throw std::invalid_argument("insideFlags: a value set of another length");
        for (std::size_t i = 0; i < column.valueCount; ++i) column.set[i] = set[i] ? 1 : 0;
        applySet(column);
    }
    return inside;
}

} // namespace koML
