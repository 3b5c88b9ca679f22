#include "store/classification/ClassificationTreeJson.h"

#include "StoreTestSupport.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace koML;
using storeTest::parse;
using storeTest::tStoreMetadata;

// classCount is the vector's length, so leaf({}) gives a leaf with no class weights and an empty
// "aggregate".
std::unique_ptr<tClassificationNode> leaf(std::vector<float> weights) {
    tClassificationLeaf leaf;
    leaf.classCount = weights.size();
    leaf.classWeights = std::make_unique<float[]>(weights.size());
    std::copy(weights.begin(), weights.end(), leaf.classWeights.get());
    return std::make_unique<tClassificationNode>(std::move(leaf));
}

std::unique_ptr<tClassificationNode> split(std::uint64_t feature, SplitCondition condition, float weight,
                                           std::unique_ptr<tClassificationNode> first,
                                           std::unique_ptr<tClassificationNode> second) {
    return std::make_unique<tClassificationNode>(std::make_unique<tClassificationSplit>(
        feature, std::move(condition), weight, std::move(first), std::move(second)));
}

// Threshold conditions (index 0) compare by value. Value sets compare through their pointers by
// content, so two separately allocated sets with the same entries still match.
bool sameCondition(const SplitCondition& a, const SplitCondition& b) {
    if (a.index() != b.index()) return false;
    if (a.index() == 0) return std::get<0>(a) == std::get<0>(b);
    return *std::get<1>(a) == *std::get<1>(b);
}

std::string text(const tClassificationNode& node) { return classificationNodeToJsonText(node).value_or("<none>"); }

// The expected text fixes the member order (weight, featureIndex, condition, left, right) and
// shows that the first child is written as "left". Float weights keep a decimal even when they are
// whole, for example 3.0.
TEST(ClassificationTreeJson, WorkedExampleIsWrittenToTheCharacter) {
    auto tree = split(1, makeThresholdCondition(DataValue(2.5f)), 0.25f, leaf({3, 1}),
                      split(0, makeValueSetCondition({false, true, false}), 0.5f, leaf({0, 2}), leaf({4, 0})));
    EXPECT_EQ(text(*tree),
              R"({"weight":0.25,"featureIndex":1,"threshold":2.5,"left":{"aggregate":[3.0,1.0]},)"
              R"("right":{"weight":0.5,"featureIndex":0,"partition":[false,true,false],)"
              R"("left":{"aggregate":[0.0,2.0]},"right":{"aggregate":[4.0,0.0]}}})");
}

// An empty DataValue writes no condition member at all. A float threshold of 0.1f is written as
// its exact value widened to double, while the double 0.1 stays 0.1. The 64-bit integer extremes
// come out digit for digit.
TEST(ClassificationTreeJson, ConditionsAreWrittenByTheirOwnType) {
    struct tCase {
        SplitCondition condition;
        std::string member; // what follows "featureIndex":0
    };
    const tCase cases[] = {
        {makeThresholdCondition(DataValue()), ""},
        {makeThresholdCondition(DataValue(true)), R"("threshold":true,)"},
        {makeThresholdCondition(DataValue(static_cast<unsigned char>(255))), R"("threshold":255,)"},
        {makeThresholdCondition(DataValue(std::numeric_limits<unsigned long long>::max())),
         R"("threshold":18446744073709551615,)"},
        {makeThresholdCondition(DataValue(static_cast<signed char>(-1))), R"("threshold":-1,)"},
        {makeThresholdCondition(DataValue(std::numeric_limits<long long>::min())),
         R"("threshold":-9223372036854775808,)"},
        {makeThresholdCondition(DataValue(0.1f)), R"("threshold":0.10000000149011612,)"},
        {makeThresholdCondition(DataValue(0.1)), R"("threshold":0.1,)"},
        {makeValueSetCondition({}), R"("partition":[],)"},
        {makeValueSetCondition({false, false, true}), R"("partition":[false,false,true],)"},
    };
    for (const tCase& c : cases) {
        auto tree = split(0, c.condition, 0.0f, leaf({}), leaf({1}));
        EXPECT_EQ(text(*tree), R"({"weight":0.0,"featureIndex":0,)" + c.member +
                                   R"("left":{"aggregate":[]},"right":{"aggregate":[1.0]}})")
            << c.member;
    }
}

// A NaN class weight, an infinite split weight and a threshold of negative infinity (HUGE_VAL is
// the double infinity) each make the write return an empty optional.
TEST(ClassificationTreeJson, NumbersJsonCannotHoldAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(classificationNodeToJsonText(*leaf({1, nan})));
    EXPECT_FALSE(classificationNodeToJsonText(*split(0, makeThresholdCondition(DataValue(1.0f)), infinity, leaf({1}), leaf({1}))));
    EXPECT_FALSE(classificationNodeToJsonText(*split(0, makeThresholdCondition(DataValue(-HUGE_VAL)), 0, leaf({1}), leaf({1}))));
}

// One split on each input feature of the metadata, written and read back: every threshold and
// value set comes back identical (doubles need full-precision parsing for that). Nominal
// features, ordered ones included, split by value sets.
TEST(ClassificationTreeJson, ThresholdsRoundTripExactly) {
    // Nominal features get a value set with every even code marked. The others take
    // thresholds[feature], so the list needs an entry for each feature in the table; entries at
    // nominal positions go unused.
    tStoreMetadata store;
    const auto table = store.table();
    const std::string file = "tree.json";
    const std::vector<DataValue> thresholds = {
        DataValue(0.1f),                 DataValue(-18.132885418557863), DataValue(),
        DataValue(static_cast<unsigned short>(2)), DataValue(-2147483647 - 1), DataValue(true),
        DataValue(~0ull),                DataValue(static_cast<signed char>(-128)), DataValue()};
    for (std::size_t feature = 0; feature < table->names.size(); ++feature) {
        const Attribute& attribute = asAttribute(*table->attributes[feature]);
        std::vector<bool> set(attribute.isNominal() ? attribute.valueCount() : 0);
        for (std::size_t code = 0; code < set.size(); code += 2) set[code] = true;
        SplitCondition condition = attribute.isNominal() ? makeValueSetCondition(std::move(set))
                                                         : makeThresholdCondition(thresholds[feature]);
        auto tree = split(feature, condition, 0.3f, leaf({0.1f, 7}), leaf({2, 1e-7f}));
        const std::string json = text(*tree);
        const auto document = parse(json);
        // The reading context carries the table, a class count of 2, and the file name that error
        // messages are prefixed with.
        const auto back = jsonToClassificationNode(document, {*table, 2, file});
        // Writing the read-back tree must reproduce the original text byte for byte, which covers
        // every member at once.
        EXPECT_EQ(text(*back), json) << table->names[feature];
        const auto& backSplit = *std::get<1>(*back);
        EXPECT_TRUE(sameCondition(backSplit.condition, condition)) << table->names[feature];
        EXPECT_EQ(backSplit.weight, 0.3f);
        // 1e-7f must come back as the very same float, not merely a close one.
        EXPECT_EQ(std::get<2>(*backSplit.second).classWeights[1], 1e-7f);
    }
}

// Feature 2's attribute has 4 values. A one-entry partition [false] reads as {false, true, true,
// true}, so every code the partition does not list counts as true. The members are also
// deliberately shuffled.
TEST(ClassificationTreeJson, ShortPartitionsKeepTheOtherCodesAndMembersMayComeInAnyOrder) {
    tStoreMetadata store;
    const auto table = store.table();
    const std::string file = "tree.json";
    const auto document = parse(R"({"right":{"aggregate":[0,1]},"partition":[false],"featureIndex":2,)"
                                R"("left":{"aggregate":[1,0]},"weight":1})");
    const auto tree = jsonToClassificationNode(document, {*table, 2, file});
    const auto& node = *std::get<1>(*tree);
    EXPECT_EQ(*std::get<1>(node.condition), (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(std::get<2>(*node.first).classWeights[0], 1.0f);
    EXPECT_EQ(std::get<2>(*node.second).classWeights[1], 1.0f);
}

// Every case is valid JSON that breaks one rule: an index at or past the 9 features, a size
// mismatch against the attribute or the 2 classes, a member of the wrong kind for the feature's
// type, a threshold outside the type's range, or a missing child. Reading must end the process
// with a message that starts with the file name.
TEST(ClassificationTreeJson, DamagedTreesEndWithAMessageNamingTheFile) {
    tStoreMetadata store;
    const auto table = store.table();
    const std::string file = "m/tree-store/t.json";
    const std::string leaves = R"("left":{"aggregate":[1,0]},"right":{"aggregate":[0,1]})";
    struct tCase {
        std::string json;
        std::string message;
    };
    const tCase cases[] = {
        {R"({"weight":1,"featureIndex":9,)" + leaves + "}",
         file + ": \"featureIndex\" 9 is not below the number of features (9)."},
        {R"({"weight":1,"featureIndex":2,"partition":[true,true,true,true,true],)" + leaves + "}",
         file + ": \"partition\" holds 5 entries, but the split feature's attribute has 4 values."},
        {R"({"aggregate":[1,2,3]})", file + ": a leaf's \"aggregate\" holds 3 class weights, but the model has 2 classes."},
        {R"({"weight":1,"featureIndex":0,"threshold":"2",)" + leaves + "}",
         file + ": member \"threshold\" is missing or not a number."},
        {R"({"weight":1,"featureIndex":7,"threshold":128,)" + leaves + "}",
         file + ": \"threshold\" 128 is out of the range of the split feature's data type."},
        {R"({"weight":1,"featureIndex":3,"threshold":1,)" + leaves + "}",
         file + ": member \"partition\" is missing or not an array."},
        {R"({"weight":1,"featureIndex":5,"threshold":1,)" + leaves + "}",
         file + ": member \"threshold\" is missing or not a boolean."},
        {R"({"weight":1,"featureIndex":0,"threshold":1e39,)" + leaves + "}",
         file + ": \"threshold\" is beyond the range of a float: 1e39"},
        {R"({"weight":1,"featureIndex":2,"partition":[1],)" + leaves + "}",
         file + ": member \"partition\" is missing or not a boolean."},
        {R"({"weight":1,"featureIndex":0,"threshold":1.0,"left":{"aggregate":[1,0]}})",
         file + ": member \"right\" is missing or not an object."},
        {R"({"featureIndex":0,"threshold":1.0,)" + leaves + "}", file + ": member \"weight\" is missing or not a number."},
        {R"({"weight":1,"featureIndex":-1,)" + leaves + "}",
         file + ": member \"featureIndex\" is missing or not an unsigned integer."},
        {R"({"aggregate":"1,0"})", file + ": member \"aggregate\" is missing or not an array."},
        {R"([1,0])", file + ": member \"node\" is missing or not an object."},
    };
    for (const tCase& c : cases) {
        const auto document = parse(c.json);
        // Asserted so that a case fails on the reader's message and not on malformed test JSON.
        ASSERT_FALSE(document.HasParseError()) << c.json;
        EXPECT_EXIT_MESSAGE(jsonToClassificationNode(document, {*table, 2, file}), c.message);
    }
}

// A chain far deeper than any call stack would take is written and read without recursion.
TEST(ClassificationTreeJson, TreesOfAnyDepthAreWrittenAndRead) {
    tStoreMetadata store;
    const auto table = store.table();
    constexpr int depth = 200000;
    auto tree = leaf({1, 0});
    for (int i = 0; i < depth; ++i)
        tree = split(0, makeThresholdCondition(DataValue(static_cast<float>(i))), 0.5f, leaf({0, 1}), std::move(tree));
    const std::string json = text(*tree);
    const auto document = parse(json);
    ASSERT_FALSE(document.HasParseError());
    const std::string file = "deep.json";
    const auto back = jsonToClassificationNode(document, {*table, 2, file});
    EXPECT_EQ(text(*back), json);
}

} // namespace
