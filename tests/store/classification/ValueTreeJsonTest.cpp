// The value-tree node format: the writer's text, the reader's defined readings, damaged files.

#include "store/classification/ValueTreeJson.h"

#include "StoreTestSupport.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace koML;
using storeTest::parse;
using storeTest::tStoreMetadata;

template <class T>
std::unique_ptr<tValueNode<T>> leaf(T label) {
    // Alternative 2 of a value node is a leaf holding its label.
    return std::make_unique<tValueNode<T>>(std::in_place_index<2>, label);
}

template <class T>
std::unique_ptr<tValueNode<T>> split(std::uint64_t feature, SplitCondition criterion, std::unique_ptr<tValueNode<T>> first,
                                     std::unique_ptr<tValueNode<T>> second) {
    // Builds alternative 1, a split that owns both subtrees.
    auto node = std::make_unique<tValueSplit<T>>();
    node->featureIndex = feature;
    node->criterion = std::move(criterion);
    node->first = std::move(first);
    node->second = std::move(second);
    return std::make_unique<tValueNode<T>>(std::in_place_index<1>, std::move(node));
}

template <class T>
std::string text(const tValueNode<T>& node) {
    return valueNodeToJsonText<T>(node).value_or("<none>");
}

TEST(ValueTreeJson, TheWorkedTextsOfTheWriter) {
    EXPECT_EQ(text(*split<unsigned char>(2, makeThresholdCondition(DataValue(0.5)), leaf<unsigned char>(0),
                                         leaf<unsigned char>(1))),
              R"({"featureIndex":2,"threshold":0.5,"left":{"value":0},"right":{"value":1}})");
    // A leaf writes only its label, even for a 64-bit label type.
    EXPECT_EQ(text(*leaf<unsigned long long>(3)), R"({"value":3})");
    // Bool labels are integers, a bool threshold a JSON boolean.
    EXPECT_EQ(text(*split<bool>(5, makeThresholdCondition(DataValue(true)), leaf(false), leaf(true))),
              R"({"featureIndex":5,"threshold":true,"left":{"value":0},"right":{"value":1}})");
    struct tCase {
        SplitCondition criterion;
        std::string member; // what follows "featureIndex":0
    };
    // An empty threshold writes no member at all, and integers keep their full range and sign. A
    // float threshold is written as its double widening (0.1f becomes 0.10000000149011612), and a
    // value set becomes an array of its flags, even when empty.
    const tCase cases[] = {
        {makeThresholdCondition(DataValue()), ""},
        {makeThresholdCondition(DataValue(static_cast<unsigned char>(255))), R"("threshold":255,)"},
        {makeThresholdCondition(DataValue(std::numeric_limits<unsigned long long>::max())),
         R"("threshold":18446744073709551615,)"},
        {makeThresholdCondition(DataValue(static_cast<signed char>(-1))), R"("threshold":-1,)"},
        {makeThresholdCondition(DataValue(std::numeric_limits<long long>::min())), R"("threshold":-9223372036854775808,)"},
        {makeThresholdCondition(DataValue(0.1f)), R"("threshold":0.10000000149011612,)"},
        {makeValueSetCondition({}), R"("partition":[],)"},
        {makeValueSetCondition({true, false, false, true, true}), R"("partition":[true,false,false,true,true],)"},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(text(*split<unsigned short>(0, c.criterion, leaf<unsigned short>(4), leaf<unsigned short>(0))),
                  R"({"featureIndex":0,)" + c.member + R"("left":{"value":4},"right":{"value":0}})");
    // JSON holds no NaN.
    EXPECT_FALSE(valueNodeToJsonText<unsigned int>(
        *split<unsigned int>(0, makeThresholdCondition(DataValue(std::nanf(""))), leaf(0u), leaf(1u))));
}

// Features of the store metadata: 0 "length" f32, 1 "height" f64, 2 "colour" nominal (4 values),
// 3 "size" nominal ordered (3), 4 "count" i32, 5 "flag" bool, 6 "big" u64, 7 "tiny" i8, 8 "nothing".
template <class T>
std::unique_ptr<tValueNode<T>> read(const std::string& json, std::uint64_t dimension = 256) {
    // These statics are built once per label type T and shared by all read<T> calls, so the table
    // outlives every node that is read.
    static const tStoreMetadata store;
    static const auto table = store.table();
    static const std::string file = "m/tree-store/t.json";
    const auto document = parse(json);
    // dimension is the label count that every leaf value must stay below, and the file name
    // appears only in messages.
    return jsonToValueNode<T>(document, {*table, dimension, file});
}

template <class T>
const tValueSplit<T>& splitOf(const std::unique_ptr<tValueNode<T>>& node) {
    // std::get throws std::bad_variant_access when the node read is a leaf, so a wrong reading
    // fails the test.
    return *std::get<1>(*node);
}

TEST(ValueTreeJson, TheReadingsTheFormatDefines) {
    EXPECT_EQ(std::get<2>(*read<unsigned char>(R"({"value":3})")), 3);
    EXPECT_EQ(std::get<2>(*read<unsigned char>(R"({"value":255})")), 255);
    EXPECT_FALSE(std::get<2>(*read<bool>(R"({"value":0})", 2)));
    EXPECT_TRUE(std::get<2>(*read<bool>(R"({"value":1})", 2)));
    // Alternative 2 is a leaf: a node with "value" is read as a leaf and its "featureIndex" is
    // ignored.
    EXPECT_EQ(read<unsigned int>(R"({"value":1,"featureIndex":0})")->index(), 2u); // "value" makes a leaf

    const std::string leaves = R"("left":{"value":0},"right":{"value":1})";
    auto partition = [&](const std::string& member) {
        return *std::get<1>(splitOf(read<unsigned short>(R"({"featureIndex":2,)" + member + leaves + "}")).criterion);
    };
    // A partition shorter than the attribute's value count is filled out with true. Two entries
    // for the four colours give true, false, true, true.
    EXPECT_EQ(partition(R"("partition":[true,false],)"), (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(partition(""), (std::vector<bool>{true, true, true, true}));
    // Only JSON booleans count, so 1, "true" and null each read as false.
    EXPECT_EQ(partition(R"("partition":[1,"true",null,true],)"), (std::vector<bool>{false, false, false, true}));

    auto threshold = [&](std::uint64_t feature, const std::string& member) {
        return std::get<0>(splitOf(read<unsigned long long>(R"({"featureIndex":)" + std::to_string(feature) + "," +
                                                             member + leaves + "}"))
                               .criterion);
    };
    // On the bool feature only a JSON boolean gives true, so the integer 1 reads as false.
    EXPECT_EQ(threshold(5, R"("threshold":1,)"), DataValue(false));
    EXPECT_EQ(threshold(5, R"("threshold":true,)"), DataValue(true));
    EXPECT_EQ(threshold(7, R"("threshold":-1,)"), DataValue(static_cast<signed char>(-1)));
    EXPECT_EQ(threshold(7, R"("threshold":255,)"), DataValue(static_cast<signed char>(-1))); // cut to 8 bits
    // An integer threshold on the f32 feature becomes that float.
    EXPECT_EQ(threshold(0, R"("threshold":3,)"), DataValue(3.0f));
    EXPECT_EQ(threshold(0, R"("threshold":0.10000000149011612,)"), DataValue(0.1f));
    EXPECT_EQ(threshold(1, R"("threshold":-18.132885418557863,)"), DataValue(-18.132885418557863));
    EXPECT_EQ(threshold(4, ""), DataValue(0));  // an absent threshold is 0 of its type
    // Feature 8 is of the void type, so any threshold reads as an empty value.
    EXPECT_EQ(threshold(8, R"("threshold":"anything",)"), DataValue());
    // A split with no "featureIndex" splits on feature 0.
    EXPECT_EQ(splitOf(read<unsigned int>(R"({"threshold":0.5,)" + leaves + "}")).featureIndex, 0u);
    // A nominal attribute takes value sets, whatever its ordered flag: so does its test.
    EXPECT_EQ(splitOf(read<unsigned int>(R"({"featureIndex":3,"partition":[false],)" + leaves + "}")).criterion.index(), 1u);
}

TEST(ValueTreeJson, DamagedTreesEndWithAMessageNamingTheFile) {
    const std::string file = "m/tree-store/t.json";
    const std::string leaves = R"("left":{"value":0},"right":{"value":1})";
    struct tCase {
        std::string json;
        std::string message;
    };
    // With dimension 3 the leaves 0 and 1 are valid labels, so only the damaged member fails. Nine
    // features make 9 the first bad index, and -1 is not unsigned. A 1.5 threshold is refused on
    // the integer "count" and a string on the float "length". An array root is reported as the
    // member "node".
    const tCase cases[] = {
        {R"({"featureIndex":9,)" + leaves + "}", file + ": \"featureIndex\" 9 is not below the number of features (9)."},
        {R"({"featureIndex":-1,)" + leaves + "}", file + ": member \"featureIndex\" is missing or not an unsigned integer."},
        {R"({"featureIndex":2,"partition":[true,true,true,true,true],)" + leaves + "}",
         file + ": \"partition\" holds 5 entries, but the split feature's attribute has 4 values."},
        {R"({"featureIndex":2,"partition":true,)" + leaves + "}", file + ": member \"partition\" is missing or not an array."},
        {R"({"featureIndex":4,"threshold":1.5,)" + leaves + "}", file + ": member \"threshold\" is missing or not an integer."},
        {R"({"featureIndex":0,"threshold":"2",)" + leaves + "}", file + ": member \"threshold\" is missing or not a number."},
        {R"({"featureIndex":0,"left":{"value":0}})", file + ": member \"right\" is missing or not an object."},
        {R"({"value":"1"})", file + ": member \"value\" is missing or not an integer."},
        {R"([1,0])", file + ": member \"node\" is missing or not an object."},
    };
    // The JSON is streamed after the expectation so that a failure names its case.
    for (const tCase& c : cases) EXPECT_EXIT_MESSAGE(read<unsigned char>(c.json, 3), c.message) << c.json;
}

// A label is checked as stored, before it becomes a label of the model's type: none wraps into a
// label (256 or 2^32 + 2 into a u8 label below 3), and the message names it as written.
TEST(ValueTreeJson, LeafLabelsOutsideTheDimensionAreNamedAsWritten) {
    const std::string file = "m/tree-store/t.json";
    const std::string rule = " is not a label of the model: labels run from 0 to below its \"dimension\" (3).";
    // These are values at 3 and above, around the edges of 8, 16, 32 and 64 bits, and negatives.
    // Both the u8 reader and the u64 reader must refuse each one and quote it as written.
    for (const std::string value : {"3", "256", "257", "65536", "4294967296", "4294967298", "9223372036854775808",
                                    "18446744073709551615", "-1", "-256", "-9223372036854775808"}) {
        const std::string json = R"({"value":)" + value + "}";
        const std::string message = file + ": a leaf's \"value\" " + value + rule;
        EXPECT_EXIT_MESSAGE(read<unsigned char>(json, 3), message) << value;
        EXPECT_EXIT_MESSAGE(read<unsigned long long>(json, 3), message) << value;
    }
    // 2 is the largest label below dimension 3 and reads back unchanged.
    EXPECT_EQ(std::get<2>(*read<unsigned char>(R"({"value":2})", 3)), 2);
    // A bool model of dimension 2 refuses 2 instead of reading it as true.
    EXPECT_EXIT_MESSAGE(read<bool>(R"({"value":2})", 2),
                        file + ": a leaf's \"value\" 2 is not a label of the model: labels run from 0 to below its "
                               "\"dimension\" (2).");
}

// A chain far deeper than any call stack would take is written and read back to the same text.
TEST(ValueTreeJson, TreesOfAnyDepthAreWrittenAndRead) {
    auto tree = leaf<unsigned int>(1);
    constexpr int depth = 200000;
    for (int i = 0; i < depth; ++i)
        tree = split<unsigned int>(0, makeThresholdCondition(DataValue(static_cast<float>(i))), leaf(2u), std::move(tree));
    const std::string json = text(*tree);
    // Writing the read tree again and comparing the texts checks every level without walking the
    // tree here.
    EXPECT_EQ(text(*read<unsigned int>(json, 3)), json);
}

} // namespace
