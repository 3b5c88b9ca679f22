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

// The box of a position: one condition per sampled feature, in sample order, made by
// IAttribute::splitFromFloats of the feature's attribute at the feature's first coordinate
// (nominal value sets are drawn afresh, so two builds from one position may differ).
std::vector<tBoxCondition> makeBoxSplit(const tBoxBuilderContext& context, const DynamicArray& position);

// What the box fitness reads of a node, gathered once per node: the sampled features' values over
// the node's rows in compact typed arrays (a bool column as bytes, a nominal column as its codes)
// with each column's extremes, the rows' labels and weights, the class count and the node's total
// weight. Boxes are then tested against these arrays column by column, with scratch arrays of the
// node, so that the thousands of evaluations of a node allocate nothing. Used by one thread.
//
// With every weight 1 the class weights of a side are row counts, whatever the order in which the
// rows are taken: the rows are then kept grouped by class, and a side's rows of one class are
// counted in one run of flags. Other weights are summed in view order, as the float sums need.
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

    // The values of one sampled numerical feature over the node's rows, and their extremes.
    template <class V>
    struct tNumbers {
        std::vector<V> values;
        V low{};              // the smallest value that is not NaN
        V high{};             // the largest value that is not NaN
        bool numbers = false; // some value is not NaN
        bool nans = false;    // some value is NaN
    };
    // Empty for "void", bytes for "bool", else the column's type.
    using tValues = std::variant<std::monostate, tNumbers<unsigned char>, tNumbers<unsigned short>,
                                 tNumbers<unsigned int>, tNumbers<unsigned long long>, tNumbers<signed char>,
                                 tNumbers<short>, tNumbers<int>, tNumbers<long long>, tNumbers<float>,
                                 tNumbers<double>>;

private:
    // Which of the node's rows a condition lets into the box.
    enum class tReach : unsigned char { everyRow, noRow, someRows };

    struct tColumn {
        const IAttribute* attribute;
        std::size_t offset;                // its first coordinate in a position
        std::size_t valueCount;            // nominal: the number of values (and coordinates)
        bool nominal;
        tValues values;                    // numerical
        std::vector<std::uint32_t> codes;  // nominal
        std::vector<unsigned char> present; // nominal: 1 for the codes some row holds
        std::vector<unsigned char> set;    // nominal: scratch for one box's value set
    };

    // Narrows the box's rows (the flags) by the column's condition: `first` when no condition has
    // narrowed them yet, so the flags are set rather than and-ed. A condition that holds for every
    // row or for none leaves the flags alone. The threshold is the position's, converted as
    // IAttribute::splitFromFloats converts it; a nominal column's set must be drawn.
    tReach narrowByPosition(const tColumn& column, const DynamicArray& position, bool first);
    tReach narrowByThreshold(const tColumn& column, const DataValue& threshold, bool first);
    tReach narrowBySet(const tColumn& column, bool first);
    template <class V>
    tReach narrowByNumbers(const tNumbers<V>& numbers, V threshold, bool first);
    // The fitness of the box whose rows the flags mark.
    float flaggedFitness();
    // -(W_out H_out + W_in H_in) / W of the class sums.
    float scoreOfSums(const float sideTotals[2]) const;
    // The score of the class sums that `key` stands for (scoreKeyWords words: with unit weights the
    // inside counts, else the bits of the class sums and the side totals), remembered from an
    // earlier evaluation of this node when one had the same key, else `score()`. Nothing is
    // remembered for more than rememberedClasses classes.
    template <class F>
    float rememberedScore(const std::uint32_t* key, F score);

    std::vector<tColumn> columns;
    std::vector<std::size_t> labels;   // other weights: per row, in view order
    std::vector<float> weights;        // other weights: per row, in view order
    std::size_t classCount;
    float total;
    std::vector<unsigned char> inside; // one flag per row, in the context's row order
    std::vector<float> classSums;      // outside classes, then inside classes
    bool unitWeights = false;                // every weight is 1 (and fewer than 2^24 rows)
    std::vector<std::size_t> classBegins;    // unit weights: the first row of each class, and the end
    std::vector<std::size_t> order;          // unit weights: the view position of each row
    std::vector<unsigned char> viewFlags;    // unit weights: insideFlags in view order
    float everyRowOutside = 0.0f;            // the fitness of a box that holds no row
    float everyRowInside = 0.0f;             // the fitness of a box that holds every row
    // Scores by key (see rememberedScore), one slot per hash value; a later key takes the slot over.
    // The swarm's particles come back to the same partitions of the rows again and again.
    // Many classes would make the table large, and their rows cost more than their score.
    static constexpr unsigned scoreSlotBits = 8;
    static constexpr std::size_t rememberedClasses = 64;
    std::size_t scoreKeyWords = 0;
    std::vector<std::uint32_t> scoreKey;     // scratch: the key of one evaluation
    std::vector<std::uint32_t> scoreKeys;    // slot i: words i × scoreKeyWords onwards
    std::vector<float> scores;
    std::vector<unsigned char> scoreFilled;
};

} // namespace koML
