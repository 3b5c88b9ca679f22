#pragma once

#include "core/FeatureTable.h"
#include "core/LabeledDataSet.h"
#include "forests/swarm/BoxTree.h"
#include "forests/swarm/DynamicArray.h"

#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

namespace koML {

// How a node's box is laid out in a swarm position. The coordinates go feature by feature in the
// order of the node's feature sample: a numerical feature owns one coordinate (the lower corner of
// the box on it, within the feature's metadata bounds), a nominal feature one per value in code
// order (the chance that the value is taken into the box, within [0, 1]), whether it is ordered or
// not. Both builders below read the sample's attributes from the feature table.
struct tBoxBuilderContext {
    const std::vector<std::size_t>* sample; // input feature indices, in sample order
    const tFeatureTable* features;          // the attribute of every input feature index
};

// The number of coordinates the box of the sample takes.
std::size_t boxDimensions(const tBoxBuilderContext& context);

// The box of a position: one condition per sampled feature, in sample order, made by
// IAttribute::splitFromFloats of the feature's attribute at the feature's first coordinate
// (nominal value sets are drawn afresh, so two builds from one position may differ).
std::vector<tBoxCondition> makeBoxSplit(const tBoxBuilderContext& context, const DynamicArray& position);

// What the box fitness reads of a node, gathered once per node: the sampled features' values over
// the node's rows in compact typed arrays (a bool column as bytes, a nominal column as its codes),
// the rows' labels and weights in view order, the class count and the node's total weight. Boxes
// are then tested against these arrays column by column, with scratch arrays of the node, so that
// the thousands of evaluations of a node allocate nothing. Used by one thread.
class tBoxFitnessContext {
public:
    // Gathers the columns of the sampled input features of `data` over `rows`. labels[i] is the
    // class index of rows[i] (below classCount); total is the view's total weight W. A nominal
    // code beyond its attribute's values ends the program with a message.
    tBoxFitnessContext(const tBoxBuilderContext& box, const tInputOutputFeatures& data,
                       const std::vector<tWeightedIndex>& rows, std::vector<std::size_t> labels,
                       std::size_t classCount, float total);

    // -(W_out H_out + W_in H_in) / W for the box of the position (nominal sets drawn afresh, as
    // makeBoxSplit draws them): minus the weighted mean class entropy in bits of the rows inside
    // and outside the box; 0 when both sides are pure. Side weights and class weights are summed in
    // single precision in row order.
    float fitness(const DynamicArray& position);

    // One flag per row, in view order: 1 when every condition of the box holds for the row (as
    // IAttribute::test decides), else 0. The conditions are those of makeBoxSplit over this
    // node's sample, one per sampled feature in sample order.
    const std::vector<unsigned char>& insideFlags(const std::vector<tBoxCondition>& box);

    // The values of one sampled feature: empty for "void", bytes for "bool", else the column's type.
    using tValues = std::variant<std::monostate, std::vector<unsigned char>, std::vector<unsigned short>,
                                 std::vector<unsigned int>, std::vector<unsigned long long>, std::vector<signed char>,
                                 std::vector<short>, std::vector<int>, std::vector<long long>, std::vector<float>,
                                 std::vector<double>>;

private:
    struct tColumn {
        const IAttribute* attribute;
        std::size_t offset;                // its first coordinate in a position
        std::size_t valueCount;            // nominal: the number of values (and coordinates)
        bool nominal;
        tValues values;                    // numerical
        std::vector<std::uint32_t> codes;  // nominal
        std::vector<unsigned char> set;    // nominal: scratch for one box's value set
    };

    // inside &= the column's threshold condition (value not below the threshold).
    void applyThreshold(const tColumn& column, const DataValue& threshold);
    // inside &= the column's value set (column.set).
    void applySet(const tColumn& column);
    // With unit weights: the class weights of both sides (classSums) and their totals, counted.
    void countSides(float sideTotals[2]);

    static constexpr std::size_t countLanes = 4;

    std::vector<tColumn> columns;
    std::vector<std::size_t> labels;
    std::vector<float> weights;
    std::size_t classCount;
    float total;
    std::vector<unsigned char> inside;
    std::vector<float> classSums; // outside classes, then inside classes
    bool unitWeights = false;                // every weight is 1 (and fewer than 2^24 rows)
    std::vector<std::uint32_t> classCounts;  // unit weights: the node's rows per class
    std::vector<std::uint32_t> insideCounts; // unit weights: scratch, countLanes × classCount
};

} // namespace koML
