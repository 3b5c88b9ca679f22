/*
 * Tests the JSON form of regression trees: writing a node tree to text, reading text back into a
 * pointer tree or straight into a compiled tree, and refusing damaged text with a message. The
 * fixture builds the store's feature table once, and every read resolves "featureIndex" against
 * it, so range and partition checks depend on the feature's attribute. Round trips are checked by
 * comparing texts: a tree is written, read and written again, and equal texts mean nothing was
 * lost. Refusals end the program with status 1, which EXPECT_EXIT_MESSAGE turns into a comparable
 * message.
 */
#include "store/regression/RegressionTreeJson.h"

#include "RegressionStoreSupport.h"
#include "core/JsonParse.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace koML;
using storeTest::RegressionTreeMaker;
using storeTest::tStoreMetadata;

// Feature indexes of tStoreMetadata's inputs.
enum : std::uint64_t { length, height, colour, size, count, flag, big, tiny, nothing };

// Given to every reader as the source name, so each refusal message starts with "tree.json:".
const std::string treeFile = "tree.json";

// The node's variant holds a leaf at alternative 2 and a split pointer at alternative 1, which is
// what the std::get calls below rely on.
template <class R>
std::unique_ptr<tRegressionNode<R>> leaf(R value, float confidence) {
    return std::make_unique<tRegressionNode<R>>(tRegressionLeaf<R>{value, confidence});
}

// The new split owns both children, so whole trees are built bottom-up by moving subtrees in.
template <class R>
std::unique_ptr<tRegressionNode<R>> split(std::uint64_t feature, SplitCondition condition, float weight,
                                          std::unique_ptr<tRegressionNode<R>> left,
                                          std::unique_ptr<tRegressionNode<R>> right) {
    return std::make_unique<tRegressionNode<R>>(std::make_unique<tRegressionSplit<R>>(
        feature, std::move(condition), weight, std::move(left), std::move(right)));
}

rapidjson::Document parse(const std::string& text) {
    rapidjson::Document document;
    koML::json::parse(text, document);
    return document;
}

template <class R>
std::string text(const tRegressionNode<R>& node) {
    // The writer gives no text for numbers JSON cannot hold; the placeholder turns that into a
    // visible mismatch instead of an exception from an empty optional.
    return regressionNodeToJson<R>(node).value_or("<not written>");
}

class RegressionTreeJson : public ::testing::Test {
protected:
    template <class R>
    std::unique_ptr<tRegressionNode<R>> read(const std::string& json) {
        const rapidjson::Document document = parse(json);
        // The table is needed while reading: "featureIndex" must be below its feature count and
        // picks the attribute whose type shapes the condition.
        return jsonToRegressionNode<R>(document, {*table, treeFile});
    }

    template <class R>
    tCompiledRegressionTree<R> readCompiled(const std::string& json) {
        const rapidjson::Document document = parse(json);
        // Reads the same text straight into the compiled form, so both readers can be fed
        // identical cases.
        return jsonToCompiledRegressionTree<R>(document, {*table, treeFile}, 1.0f);
    }

    // The tree written, read back and written again.
    template <class R>
    std::string reread(const tRegressionNode<R>& node) {
        // Comparing this with text(node) proves the reader keeps every member the writer put out.
        return text<R>(*read<R>(text<R>(node)));
    }

    tStoreMetadata store;
    // Initialised from store, so it must stay declared after store: members are built in
    // declaration order.
    std::unique_ptr<tFeatureTable> table = store.table();
};

TEST_F(RegressionTreeJson, LeafIsOneObjectWithItsValueAndConfidenceWidened) {
    EXPECT_EQ(text<float>(*leaf(2.5f, 0.25f)), R"({"predictedValue":{"value":2.5,"confidenceScore":0.25}})");
    // A leaf of fewer than two rows has confidence zero, written in double form.
    EXPECT_EQ(text<double>(*leaf(-1.25, 0.0f)), R"({"predictedValue":{"value":-1.25,"confidenceScore":0.0}})");
    // 0.1f is written at double precision, so narrowing it back on reading yields exactly the same
    // float.
    const auto back = read<float>(text<float>(*leaf(0.1f, 0.1f)));
    EXPECT_EQ(std::get<2>(*back).predictedValue, 0.1f);
    EXPECT_EQ(std::get<2>(*back).confidenceScore, 0.1f);
}

TEST_F(RegressionTreeJson, SplitMembersStandInOrderWithEveryThresholdKind) {
    struct tCase {
        std::uint64_t feature;
        SplitCondition condition;
        std::string members; // between "featureIndex" and "left"
    };
    // A float threshold is written as its widened double (0.1f gives 0.10000000149011612),
    // integers as integers up to the full 64-bit range, and a bool as true; the "nothing" feature
    // writes no condition member, and nominal features write a partition of one entry per value.
    const std::vector<tCase> cases{
        {length, makeThresholdCondition(DataValue(0.1f)), R"("threshold":0.10000000149011612)"},
        {height, makeThresholdCondition(DataValue(0.1)), R"("threshold":0.1)"},
        {tiny, makeThresholdCondition(DataValue(static_cast<signed char>(-5))), R"("threshold":-5)"},
        {big, makeThresholdCondition(DataValue(~0ull)), R"("threshold":18446744073709551615)"},
        {count, makeThresholdCondition(DataValue(-50)), R"("threshold":-50)"},
        {flag, makeThresholdCondition(DataValue(true)), R"("threshold":true)"},
        {nothing, makeThresholdCondition(DataValue()), ""},
        {colour, makeValueSetCondition({false, true, false, true}), R"("partition":[false,true,false,true])"},
        {size, makeValueSetCondition({true, false, false}), R"("partition":[true,false,false])"},
    };
    for (const tCase& c : cases) {
        const auto tree = split<float>(c.feature, c.condition, 0.5f, leaf(1.0f, 0.0f), leaf(2.0f, 1.0f));
        // With no condition member the comma is dropped too, so "featureIndex" is followed
        // directly by "left".
        const std::string condition = c.members.empty() ? "" : "," + c.members;
        // Members always come out in the order weight, featureIndex, condition, left, right.
        EXPECT_EQ(text<float>(*tree), R"({"weight":0.5,"featureIndex":)" + std::to_string(c.feature) + condition +
                                          R"(,"left":{"predictedValue":{"value":1.0,"confidenceScore":0.0}},)"
                                          R"("right":{"predictedValue":{"value":2.0,"confidenceScore":1.0}}})");
        EXPECT_EQ(reread<float>(*tree), text<float>(*tree)) << c.members;
    }
    const auto back = read<float>(text<float>(*split<float>(length, makeThresholdCondition(DataValue(0.1f)), 0.1f,
                                                            leaf(1.0f, 0.0f), leaf(2.0f, 0.0f))));
    const auto& s = *std::get<1>(*back);
    EXPECT_EQ(std::get<float>(std::get<0>(s.condition)), 0.1f);
    EXPECT_EQ(s.weight, 0.1f);
}

TEST_F(RegressionTreeJson, RandomTreesOfEveryConditionKindRoundTrip) {
    // Both makers use their default seed, so the same trees are tried on every run.
    RegressionTreeMaker<float> floats(store);
    RegressionTreeMaker<double> doubles(store);
    for (int i = 0; i < 20; ++i) {
        const auto f = floats.tree(8);
        EXPECT_EQ(reread<float>(*f), text<float>(*f));
        const auto d = doubles.tree(8);
        EXPECT_EQ(reread<double>(*d), text<double>(*d));
    }
}

// The leaf values of double models read back at single precision, as for float models: every
// learnt value is a float already (means are kept in float), so only hand-made values change.
TEST_F(RegressionTreeJson, DoubleLeafValuesReadBackAtSinglePrecision) {
    // 1234567.1234567 lies between 2^20 and 2^21, where floats are 0.125 apart, so it reads back
    // as 1234567.125.
    EXPECT_EQ(std::get<2>(*read<double>(text<double>(*leaf(1234567.1234567, 0.5f)))).predictedValue, 1234567.125);
    EXPECT_EQ(std::get<2>(*read<double>(text<double>(*leaf(0.1, 0.5f)))).predictedValue, double(0.1f));
    EXPECT_EQ(std::get<2>(*read<double>(text<double>(*leaf(double(0.1f), 0.5f)))).predictedValue, double(0.1f));
    // So a double value beyond the float range is refused as a float one is.
    EXPECT_EXIT_MESSAGE(read<double>(R"({"predictedValue":{"value":1e39,"confidenceScore":0}})"),
                        "tree.json: \"value\" is beyond the range of a float: 1e39");
}

// An absent member reads as 0 ("weight", "featureIndex", "value", "confidenceScore", numeric
// thresholds), false (a "bool" threshold) or every code (a "partition"); "bool" thresholds and
// partition elements are true only as the literal true.
TEST_F(RegressionTreeJson, AbsentMembersReadAsTheFormatDefines) {
    const std::string leaves = R"("left":{"predictedValue":{"value":1.0,"confidenceScore":0.0}},)"
                               R"("right":{"predictedValue":{"value":2.0,"confidenceScore":1.0}})";
    struct tCase {
        std::string json;
        std::string readBack;
    };
    // Feature 0 (length) defaults to a 0.0 threshold, 4 and 6 to an integer 0, 5 (flag) to false,
    // and 2 (colour) to a partition of all four codes; in [true,1,"x"] only the literal true
    // counts, and the fourth, absent entry stays true.
    const std::vector<tCase> cases{
        {R"({"predictedValue":{}})", R"({"predictedValue":{"value":0.0,"confidenceScore":0.0}})"},
        {R"({"predictedValue":{"value":3}})", R"({"predictedValue":{"value":3.0,"confidenceScore":0.0}})"},
        {"{" + leaves + "}", R"({"weight":0.0,"featureIndex":0,"threshold":0.0,)" + leaves + "}"},
        {R"({"featureIndex":1,)" + leaves + "}", R"({"weight":0.0,"featureIndex":1,"threshold":0.0,)" + leaves + "}"},
        {R"({"weight":1,"featureIndex":4,)" + leaves + "}", R"({"weight":1.0,"featureIndex":4,"threshold":0,)" + leaves + "}"},
        {R"({"weight":1,"featureIndex":6,)" + leaves + "}", R"({"weight":1.0,"featureIndex":6,"threshold":0,)" + leaves + "}"},
        {R"({"weight":1,"featureIndex":5,)" + leaves + "}",
         R"({"weight":1.0,"featureIndex":5,"threshold":false,)" + leaves + "}"},
        {R"({"weight":1,"featureIndex":5,"threshold":1,)" + leaves + "}",
         R"({"weight":1.0,"featureIndex":5,"threshold":false,)" + leaves + "}"},
        {R"({"weight":1,"featureIndex":2,)" + leaves + "}",
         R"({"weight":1.0,"featureIndex":2,"partition":[true,true,true,true],)" + leaves + "}"},
        {R"({"weight":1,"featureIndex":2,"partition":[true,1,"x"],)" + leaves + "}",
         R"({"weight":1.0,"featureIndex":2,"partition":[true,false,false,true],)" + leaves + "}"},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(text<float>(*read<float>(c.json)), c.readBack) << c.json;
        EXPECT_EQ(text<double>(*read<double>(c.json)), c.readBack) << c.json;
        // The result is discarded; the case passes as long as reading does not exit.
        readCompiled<float>(c.json); // the compiled form reads them alike
    }
}

TEST_F(RegressionTreeJson, MembersAreFoundByName) {
    const std::string leftLeaf = R"({"predictedValue":{"confidenceScore":0.0,"value":1.0}})";
    const std::string rightLeaf = R"({"predictedValue":{"value":2.0,"confidenceScore":0.0}})";
    // Members, including the left leaf's value and confidence, are given in reverse order to show
    // that position does not matter.
    const auto tree = read<float>(R"({"right":)" + rightLeaf + R"(,"left":)" + leftLeaf +
                                  R"(,"threshold":3,"featureIndex":0,"weight":1})");
    // Writing always restores the fixed member order, whatever order was read.
    EXPECT_EQ(text<float>(*tree), R"({"weight":1.0,"featureIndex":0,"threshold":3.0,"left":)" +
                                      std::string(R"({"predictedValue":{"value":1.0,"confidenceScore":0.0}})") +
                                      ",\"right\":" + rightLeaf + "}");
    // "predictedValue" makes a leaf, whatever else the object holds.
    const auto both = read<float>(R"({"weight":1,"featureIndex":99,"predictedValue":{"value":4,"confidenceScore":1}})");
    // Feature 99 would be refused in a split, but the leaf reading never looks at it.
    EXPECT_EQ(std::get<2>(*both).predictedValue, 4.0f);
    // A short partition leaves the codes beyond its end in the set.
    const auto shortSet =
        read<float>(R"({"weight":1,"featureIndex":2,"partition":[false],"left":)" + leftLeaf + ",\"right\":" + rightLeaf + "}");
    // One entry against colour's four values: code 0 is taken from the array and codes 1 to 3 stay
    // in.
    EXPECT_EQ(*std::get<1>(std::get<1>(*shortSet)->condition), (std::vector<bool>{false, true, true, true}));
}

TEST_F(RegressionTreeJson, DamagedTreesAreRefusedWithAMessage) {
    const std::string leafText = R"({"predictedValue":{"value":1,"confidenceScore":0}})";
    // Wraps the given members with two valid leaves, so only the listed members can cause the
    // refusal.
    auto splitText = [&](const std::string& members) {
        return "{" + members + R"(,"left":)" + leafText + R"(,"right":)" + leafText + "}";
    };
    struct tCase {
        std::string json;
        std::string message;
    };
    // Feature 9 is one past the last of the nine inputs, feature 7 (tiny) is a signed char that
    // cannot hold 300, feature 4 (count) is an integer that cannot take 1.5, and a root that is
    // not an object is reported under the name "node".
    const std::vector<tCase> cases{
        {R"({"weight":1,"featureIndex":0,"threshold":1,"left":)" + leafText + "}",
         "tree.json: member \"right\" is missing or not an object."},
        {R"({"weight":1,"featureIndex":0,"threshold":1,"left":)" + leafText + R"(,"right":null})",
         "tree.json: member \"right\" is missing or not an object."},
        {splitText(R"("weight":1,"featureIndex":9,"threshold":1)"),
         "tree.json: \"featureIndex\" 9 is not below the number of features (9)."},
        {splitText(R"("weight":1,"featureIndex":2,"partition":[true,true,false,false,true])"),
         "tree.json: \"partition\" holds 5 entries, but the split feature's attribute has 4 values."},
        {splitText(R"("weight":1,"featureIndex":1.0,"threshold":1)"),
         "tree.json: member \"featureIndex\" is missing or not an unsigned integer."},
        {splitText(R"("weight":1,"featureIndex":-1,"threshold":1)"),
         "tree.json: member \"featureIndex\" is missing or not an unsigned integer."},
        {splitText(R"("weight":"1","featureIndex":0,"threshold":1)"),
         "tree.json: member \"weight\" is missing or not a number."},
        {splitText(R"("weight":1,"featureIndex":0,"threshold":"1")"),
         "tree.json: member \"threshold\" is missing or not a number."},
        {splitText(R"("weight":1,"featureIndex":7,"threshold":300)"),
         "tree.json: \"threshold\" 300 is out of the range of the split feature's data type."},
        {splitText(R"("weight":1,"featureIndex":2,"partition":{})"),
         "tree.json: member \"partition\" is missing or not an array."},
        {splitText(R"("weight":1,"featureIndex":4,"threshold":1.5)"),
         "tree.json: member \"threshold\" is missing or not an integer."},
        {R"([1,2])", "tree.json: member \"node\" is missing or not an object."},
        {R"({"predictedValue":3})", "tree.json: member \"predictedValue\" is missing or not an object."},
        {R"({"predictedValue":{"value":"3","confidenceScore":0}})",
         "tree.json: member \"value\" is missing or not a number."},
        {R"({"predictedValue":{"value":3,"confidenceScore":null}})",
         "tree.json: member \"confidenceScore\" is missing or not a number."},
        {R"({"predictedValue":{"value":1e39,"confidenceScore":0}})",
         "tree.json: \"value\" is beyond the range of a float: 1e39"},
        {R"({"predictedValue":{"value":1,"confidenceScore":-1e39}})",
         "tree.json: \"confidenceScore\" is beyond the range of a float: -1e39"},
    };
    // Read into pointer trees or straight into the compiled form: the same checks and messages.
    for (const tCase& c : cases) {
        // Each case must exit with status 1 and exactly this message from both readers.
        EXPECT_EXIT_MESSAGE(read<float>(c.json), c.message) << c.json;
        EXPECT_EXIT_MESSAGE(readCompiled<float>(c.json), c.message) << c.json;
    }
}

TEST_F(RegressionTreeJson, NumbersJsonCannotHoldAreNotWritten) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN leaf value, an infinite confidence and a NaN threshold each make the writer return no
    // text.
    EXPECT_FALSE(regressionNodeToJson<float>(*leaf(nan, 0.0f)));
    EXPECT_FALSE(regressionNodeToJson<double>(*leaf(1.0, std::numeric_limits<float>::infinity())));
    EXPECT_FALSE(regressionNodeToJson<float>(
        *split<float>(length, makeThresholdCondition(DataValue(nan)), 1.0f, leaf(1.0f, 0.0f), leaf(2.0f, 0.0f))));
}

// A chain as deep as a degenerate data set can make it: written and read without recursion.
TEST_F(RegressionTreeJson, TreesOfAnyDepthAreWrittenAndRead) {
    // Each pass makes the old root the right child of a split on height with threshold i and a
    // leaf of value i on the left, giving a chain of 100000 splits.
    constexpr int depth = 100000;
    auto root = leaf(0.0, 0.0f);
    for (int i = 0; i < depth; ++i)
        root = split<double>(height, makeThresholdCondition(DataValue(double(i))), 1.0f, leaf(double(i), 0.0f),
                             std::move(root));
    const std::string written = text<double>(*root);
    const auto back = read<double>(written);
    // Every split tests height, so only that slot of the attribute list is filled.
    const IAttribute* attributes[] = {nullptr, table->attributes[height]};
    const tInstance low{DataValue(), DataValue(-1.0)};
    const tInstance high{DataValue(), DataValue(1e9)};
    // -1.0 goes left at the outermost split (threshold depth-1) and lands on its leaf, depth-1;
    // 1e9 passes every threshold and goes right down all 100000 splits to the first leaf, 0.0.
    EXPECT_EQ(findRegressionLeaf<double>(*back, attributes, low).predictedValue, depth - 1.0);
    EXPECT_EQ(findRegressionLeaf<double>(*back, attributes, high).predictedValue, 0.0);
    EXPECT_EQ(text<double>(*back), written);
}

} // namespace
