/*
 * Builds a table of ten columns, one for each value kind the compiled walk compares, filled by a
 * 64-bit Mersenne engine from small pools, and builds random trees whose splits pick a column and
 * draw a condition of that column's kind. tMixedData owns the attributes and the columns, and
 * table() and columns() list them in add order, so a tree's feature index k, column(k) and
 * condition(k) all name the same column. Passing one engine through the constructor, randomTree
 * and mixedRowList makes every table, tree and row list repeat for a given seed.
 */
#pragma once

// Columns of every kind the compiled walk compares, and random trees over them, for the tests that
// compare the compiled forests with the pointer walks.

#include "core/Attribute.h"
#include "core/DataSet.h"
#include "core/FeatureTable.h"
#include "core/SplitCondition.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tovanTest {

// Quiet NaNs and infinity go into the pools so that rows and thresholds meet unordered comparisons
// and the ends of the float range.
constexpr float nanF = std::numeric_limits<float>::quiet_NaN();
constexpr double nanD = std::numeric_limits<double>::quiet_NaN();
constexpr float infF = std::numeric_limits<float>::infinity();

// Columns of every kind the walk compares, filled from small value pools so that rows meet the
// thresholds exactly and NaN often; thresholds are drawn from the same pools (NaN included).
class tMixedData {
public:
    // Every column has this many rows, and mixedRowList draws its repeats below this count.
    static constexpr std::uint64_t rows = 300;
    // -0.0f and 0.0f compare equal under IEEE rules but differ in their bits, so both are pooled
    // next to NaN, +inf and -inf.
    const std::vector<float> floats{-1.5f, -0.0f, 0.0f, 0.25f, 1.0f, 2.5f, nanF, infF, -infF};
    // Both signs of NaN are pooled, and 1e300 lies past the largest float, so a narrowing compare
    // would lose it.
    const std::vector<double> doubles{-3.0, 0.1, 0.5, 1e300, nanD, 7.0, -nanD};
    const std::vector<int> ints{-7, -1, 0, 3, 1000};
    // The pool holds both ends of signed char, -128 and 127; wides holds 0 and ~0ull, the two ends
    // of the unsigned 64-bit range, and 1 << 40, which lies past any 32-bit value.
    const std::vector<signed char> smalls{-128, -1, 0, 5, 127};
    const std::vector<unsigned long long> wides{0, 1, 1ull << 40, ~0ull};

    // Adds the ten attributes in the order that condition()'s switch follows, then fills the first
    // nine columns row by row; the void column at index 9 gets no values. Code columns draw codes
    // below their value count (5, 2 and 150), so each code names a value. Draws run column by
    // column inside each row, so reordering them changes every later value for the same seed.
    explicit tMixedData(std::mt19937_64& draw) {
        add(koML::makeNumericalAttribute[koML::dataTypeF32]("f32", {}));
        add(koML::makeNumericalAttribute[koML::dataTypeF64]("f64", {}));
        add(koML::makeNominalAttribute[koML::dataTypeU8]("u8 codes", names(5), false));
        add(koML::makeNominalAttribute[koML::dataTypeBool]("bool codes", names(2), false));
        add(koML::makeNominalAttribute[koML::dataTypeU16]("u16 codes", names(150), true));
        add(koML::makeNumericalAttribute[koML::dataTypeI32]("i32", {}));
        add(koML::makeNumericalAttribute[koML::dataTypeBool]("bool", {}));
        add(koML::makeNumericalAttribute[koML::dataTypeI8]("i8", {}));
        add(koML::makeNumericalAttribute[koML::dataTypeU64]("u64", {}));
        add(koML::makeNumericalAttribute[koML::dataTypeVoid]("void", {}));
        for (std::uint64_t r = 0; r < rows; ++r) {
            column(0).values<float>()[r] = pick(floats, draw);
            column(1).values<double>()[r] = pick(doubles, draw);
            column(2).values<unsigned char>()[r] = static_cast<unsigned char>(draw() % 5);
            column(3).values<bool>()[r] = draw() % 2 == 0;
            column(4).values<unsigned short>()[r] = static_cast<unsigned short>(draw() % 150);
            column(5).values<int>()[r] = pick(ints, draw);
            column(6).values<bool>()[r] = draw() % 2 == 0;
            column(7).values<signed char>()[r] = pick(smalls, draw);
            column(8).values<unsigned long long>()[r] = pick(wides, draw);
        }
    }

    // Names and attributes go in add order, so table position k matches column(k) and
    // condition(k).
    std::unique_ptr<koML::tFeatureTable> table() const {
        auto table = std::make_unique<koML::tFeatureTable>();
        for (const auto& feature : features) {
            table->names.push_back(feature->name);
            table->attributes.push_back(feature->attribute);
        }
        return table;
    }

    // These are raw pointers into features, valid only while this object lives.
    std::vector<const koML::Feature*> columns() const {
        std::vector<const koML::Feature*> list;
        for (const auto& feature : features) list.push_back(feature.get());
        return list;
    }

    // A condition of the attribute's own kind drawn from the pools.
    koML::SplitCondition condition(std::size_t k, std::mt19937_64& draw) const {
        switch (k) {
        case 0: return koML::makeThresholdCondition(koML::DataValue(pick(floats, draw)));
        case 1: return koML::makeThresholdCondition(koML::DataValue(pick(doubles, draw)));
        case 2: return koML::makeValueSetCondition(randomSet(5, draw));
        case 3: return koML::makeValueSetCondition(randomSet(2, draw));
        case 4: return koML::makeValueSetCondition(randomSet(150, draw));
        case 5: return koML::makeThresholdCondition(koML::DataValue(pick(ints, draw)));
        case 6: return koML::makeThresholdCondition(koML::DataValue(draw() % 2 == 0));
        case 7: return koML::makeThresholdCondition(koML::DataValue(pick(smalls, draw)));
        case 8: return koML::makeThresholdCondition(koML::DataValue(pick(wides, draw)));
        default: return koML::makeThresholdCondition(koML::DataValue());
        }
    }

    std::size_t featureCount() const { return features.size(); }
    koML::DataColumn& column(std::size_t k) { return features[k]->data; }

private:
    template <class V>
    static V pick(const std::vector<V>& pool, std::mt19937_64& draw) {
        return pool[draw() % pool.size()];
    }
    static std::vector<std::string> names(std::size_t count) {
        std::vector<std::string> list;
        for (std::size_t i = 0; i < count; ++i) list.push_back("v" + std::to_string(i));
        return list;
    }
    static std::vector<bool> randomSet(std::size_t size, std::mt19937_64& draw) {
        std::vector<bool> set(size);
        for (std::size_t i = 0; i < size; ++i) set[i] = draw() % 2 == 0;
        return set;
    }
    // The Feature gets a raw pointer to the attribute while attributes keeps ownership. Because
    // attributes is declared before features, the features are destroyed first, so no Feature
    // outlives its attribute.
    void add(std::unique_ptr<koML::IAttribute> attribute) {
        features.push_back(std::make_unique<koML::Feature>(koML::asAttribute(*attribute).name, attribute.get(), rows));
        attributes.push_back(std::move(attribute));
    }

    std::vector<std::unique_ptr<koML::IAttribute>> attributes;
    std::vector<std::unique_ptr<koML::Feature>> features;
};

// A random tree of at most `depth` levels over the data's features: makeLeaf(draw) gives a leaf
// node, makeSplit(feature, condition, first, second) a split node.
template <class Node, class MakeLeaf, class MakeSplit>
std::unique_ptr<Node> randomTree(const tMixedData& data, int depth, std::mt19937_64& draw, const MakeLeaf& makeLeaf,
                                 const MakeSplit& makeSplit) {
    // Stops at depth 0, or earlier with chance one in five, so a tree of depth d has at most 2^d
    // leaves; depth 3, for example, gives at most 8.
    if (depth == 0 || draw() % 5 == 0) return makeLeaf(draw);
    // Any of the ten features may be picked, the void one included.
    const std::size_t feature = draw() % data.featureCount();
    koML::SplitCondition condition = data.condition(feature, draw);
    // The condition is drawn before the subtrees, and the first subtree before the second, which
    // fixes the order of draws so a seed always gives the same tree.
    std::unique_ptr<Node> first = randomTree<Node>(data, depth - 1, draw, makeLeaf, makeSplit);
    std::unique_ptr<Node> second = randomTree<Node>(data, depth - 1, draw, makeLeaf, makeSplit);
    return makeSplit(feature, std::move(condition), std::move(first), std::move(second));
}

// Every row, and a row list out of order with repeats, as the evaluation of a view walks it.
inline std::vector<std::uint64_t> mixedRowList(std::mt19937_64& draw) {
    // Lists 300 rows in order, then adds 100 drawn rows that repeat rows and break the order,
    // giving 400 entries in all.
    std::vector<std::uint64_t> rows;
    for (std::uint64_t r = 0; r < tMixedData::rows; ++r) rows.push_back(r);
    for (std::uint64_t r = 0; r < 100; ++r) rows.push_back(draw() % tMixedData::rows);
    return rows;
}

} // namespace tovanTest
