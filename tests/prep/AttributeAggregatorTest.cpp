/*
 * Tests the column aggregators of data preparation: the number check, the ladder of nominal data
 * types by value count, and how tNumericalAggregator and tNominalAggregator turn added cell texts
 * into metadata and feature-statistics JSON. A numerical aggregator keeps distinct cell texts up
 * to a cap of 82. With at most 81 distinct texts it reports a nominal attribute of those texts.
 * With 82 it reports a numerical attribute with bounds, statistics and a 99-point distribution.
 * Texts in the shared place-holder set count as missing values, while any other cell that is not a
 * number ends the process with a message, checked through EXPECT_EXIT_MESSAGE.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>

#include "core/Json.h"
#include "prep/AttributeAggregator.h"
#include "prep/CsvCells.h"
#include "support/ExitTest.h"

namespace {

// Handed by pointer to every aggregator here; a cell equal to one of these texts is counted as
// missing, not as a value. "NaN" and "nan" are in the set, which is why they count as missing in
// the refusal test even though isNumber rejects them; " " is a place-holder while " 12" is a
// number.
const std::set<std::string> placeHolders{"", "NA", "na", " ", "?", "*", "NaN", "nan", "NULL", "Null", "null", "."};

// Compacts a value to JSON text so whole objects can be compared as strings; key order and number
// forms such as 1.0 come from toJsonString.
std::string toJson(const rapidjson::Value& value) { return koML::json::toJsonString(value); }

} // namespace

// Leading blanks are accepted and trailing ones are not; hex floats and the subnormal 1e-320 pass.
// 1e999 overflows to plus infinity and is refused, while -1e999 overflows to minus infinity and is
// accepted like "-inf" and "-INFINITY". A decimal comma and a trailing carriage return make a cell
// no number.
TEST(NumberTest, MinusInfinityIsANumberPlusInfinityAndNaNAreNot) {
    struct Case {
        const char* text;
        bool number;
    };
    for (const Case& c : std::vector<Case>{{"12", true},      {" 12", true},     {"+3", true},      {"-2.5e3", true},
                                           {"0x1A", true},    {"0x1p-3", true},  {"1e-320", true},  {"12 ", false},
                                           {"", false},       {"  ", false},     {"abc", false},    {"inf", false},
                                           {"-inf", true},    {"Infinity", false}, {"-INFINITY", true}, {"nan", false},
                                           {"-nan", false},   {"NaN", false},    {"1e999", false},  {"-1e999", true},
                                           {"1,5", false},    {"12\r", false}})
        EXPECT_EQ(koPrep::isNumber(c.text), c.number) << '"' << c.text << '"';
    // An embedded NUL makes the three-byte text no number, so the whole length is checked and not
    // only the part before the NUL.
    EXPECT_FALSE(koPrep::isNumber(std::string("1\0" "2", 3)));
}

// Two values map to bool; zero and three up to 255 map to u8, and each wider type begins one past
// the previous type's largest value, at 256, 65536 and 2^32.
TEST(NominalDataType, LadderByNumberOfValues) {
    struct Case {
        std::uint64_t n;
        const char* type;
    };
    for (const Case& c : std::vector<Case>{{0, "u8"},
                                           {2, "bool"},
                                           {3, "u8"},
                                           {255, "u8"},
                                           {256, "u16"},
                                           {65535, "u16"},
                                           {65536, "u32"},
                                           {4294967295ULL, "u32"},
                                           {4294967296ULL, "u64"}})
        EXPECT_STREQ(koPrep::nominalDataType(c.n), c.type) << c.n;
}

// The first aggregator sees 0.50 to 80.50, which is 81 distinct texts; the second also sees 81.50,
// the 82nd, which flips it to numerical.
TEST(NumericalAggregator, EightyOneDistinctTextsStayNominalEightyTwoBecomeNumerical) {
    rapidjson::Document document;
    auto& allocator = document.GetAllocator();
    koPrep::tNumericalAggregator eightyOne("x", &placeHolders);
    koPrep::tNumericalAggregator eightyTwo("x", &placeHolders);
    for (int i = 0; i < 82; ++i) {
        std::string text = std::to_string(i) + ".50";
        if (i < 81)
            eightyOne.addValue(text);
        eightyTwo.addValue(text);
    }
    // A place-holder adds to the missing count and not to the texts, so the mean stays over the 82
    // numbers: (0.5 + 81.5) / 2 = 41.
    eightyTwo.addValue("NA");

    rapidjson::Value nominal = eightyOne.getMetadata(allocator);
    EXPECT_STREQ(nominal["type"].GetString(), "nominal");
    EXPECT_STREQ(nominal["data-type"].GetString(), "u8");
    EXPECT_FALSE(nominal["ordered"].GetBool());
    ASSERT_EQ(nominal["values"].Size(), 81u);
    // Byte-wise order puts "10.50" right after "1.50", because '.' sorts below '0'.
    EXPECT_STREQ(nominal["values"][0].GetString(), "0.50"); // texts as written, sorted byte-wise
    EXPECT_STREQ(nominal["values"][1].GetString(), "1.50");
    EXPECT_STREQ(nominal["values"][2].GetString(), "10.50");
    EXPECT_STREQ(eightyOne.getFeatureStats(allocator)["type"].GetString(), "nominal");

    EXPECT_EQ(toJson(eightyTwo.getMetadata(allocator)),
              R"({"type":"numerical","name":"x","data-type":"f32","bounds":{"min":0.5,"max":81.5}})");
    rapidjson::Value stats = eightyTwo.getFeatureStats(allocator);
    EXPECT_EQ(stats["number-of-missing-values"].GetUint64(), 1u);
    EXPECT_DOUBLE_EQ(stats["stats"]["mean"].GetDouble(), 41.0);
    EXPECT_EQ(stats["distribution"].Size(), 99u);
}

// "1", "1.0" and "01" are one number but three texts. The loop then offers "2" to "101", and only
// 79 of them fit under the cap: 3 + 79 = 82.
TEST(NumericalAggregator, DistinctTextsNotNumbersAndTheCapStopsCounting) {
    koPrep::tNumericalAggregator column("x", &placeHolders);
    for (const char* text : {"1", "1.0", "01"})
        column.addValue(text);
    EXPECT_EQ(column.texts.size(), 3u);
    for (int i = 0; i < 100; ++i)
        column.addValue(std::to_string(i + 2));
    EXPECT_EQ(column.texts.size(), 82u);
    std::uint64_t total = 0;
    for (const auto& entry : column.texts.counts())
        total += entry.second;
    EXPECT_EQ(total, 82u); // nothing counted after the cap, not even repeats
    // A repeat offered after the cap is not counted, so the first entry's count is still 1.
    column.addValue("1");
    EXPECT_EQ(column.texts.counts().front().second, 1u);
}

// 81 small integers plus -1e300 make 82 distinct texts; -1e300 lies outside the float range, so
// the type is f64.
TEST(NumericalAggregator, DataTypeIsF64BeyondTheFloatRange) {
    rapidjson::Document document;
    koPrep::tNumericalAggregator column("x", &placeHolders);
    for (int i = 0; i < 81; ++i)
        column.addValue(std::to_string(i));
    column.addValue("-1e300");
    EXPECT_STREQ(column.getMetadata(document.GetAllocator())["data-type"].GetString(), "f64");
    // The type is decided on the bounds rounded to float: 3.4028235e38 and 3.40282356e38 lie beyond
    // the largest float by less than half a step and round to it; 3.4028236e38 rounds to infinity.
    koPrep::tNumericalAggregator edge("x", &placeHolders);
    for (int i = 0; i < 81; ++i)
        edge.addValue(std::to_string(i));
    // Each text added here is new, so the aggregator is numerical from the first one, and each one
    // raises the maximum that the type is decided on.
    for (const char* maximum : {"3.4028234e38", "3.4028235e38", "3.40282356e38"}) {
        edge.addValue(maximum);
        EXPECT_STREQ(edge.getMetadata(document.GetAllocator())["data-type"].GetString(), "f32") << maximum;
    }
    edge.addValue("3.4028236e38");
    EXPECT_STREQ(edge.getMetadata(document.GetAllocator())["data-type"].GetString(), "f64");
}

// " 5" and "-inf" are numbers, while "NaN" and "nan" are place-holders, giving two missing values.
// A trailing blank, plus infinity and an overflow to plus infinity are refused, and the message
// writes a control byte as an \x escape.
TEST(NumericalAggregator, RefusesCellsThatAreNeitherNumbersNorPlaceHolders) {
    koPrep::tNumericalAggregator column("x", &placeHolders);
    column.addValue(" 5");
    column.addValue("NaN");
    column.addValue("nan");
    column.addValue("-inf");
    EXPECT_EQ(column.missingCount, 2u);
    EXPECT_EXIT_MESSAGE(column.addValue("5 "), "Can't parse value: 5 ");
    EXPECT_EXIT_MESSAGE(column.addValue("inf"), "Can't parse value: inf");
    EXPECT_EXIT_MESSAGE(column.addValue("1e999"), "Can't parse value: 1e999");
    EXPECT_EXIT_MESSAGE(column.addValue("a\x1b"), "Can't parse value: a\\x1b");
}

// Minus infinity counts as a distinct number text, while the bounds and statistics are those of
// the finite numbers (JSON holds no infinity); with no finite number, the lowest double stands in.
TEST(NumericalAggregator, BoundsAndStatisticsOverTheFiniteNumbers) {
    rapidjson::Document document;
    auto& allocator = document.GetAllocator();
    koPrep::tNumericalAggregator column("x", &placeHolders);
    // Both cells give minus infinity but are two distinct texts; with 80 more they reach 82 and
    // make the column numerical, and the mean 40.5 is that of 1 to 80 alone.
    column.addValue("-inf");
    column.addValue("-1e999");
    for (int i = 0; i < 80; ++i)
        column.addValue(std::to_string(i + 1));
    EXPECT_EQ(toJson(column.getMetadata(allocator)),
              R"({"type":"numerical","name":"x","data-type":"f32","bounds":{"min":1.0,"max":80.0}})");
    rapidjson::Value stats = column.getFeatureStats(allocator);
    EXPECT_EQ(toJson(stats["stats"]), R"({"min":1.0,"max":80.0,"mean":40.5})");
    for (const auto& quantile : stats["distribution"].GetArray())
        EXPECT_TRUE(quantile.GetDouble() >= 1.0 && quantile.GetDouble() <= 80.0);

    // 82 distinct texts that all overflow to minus infinity: no finite number is left, so the
    // lowest double fills the bounds, the statistics and the distribution, and the type is f64
    // since that value lies beyond float.
    koPrep::tNumericalAggregator infinite("x", &placeHolders);
    for (int i = 0; i < 82; ++i)
        infinite.addValue("-1e" + std::to_string(400 + i));
    EXPECT_EQ(toJson(infinite.getMetadata(allocator)),
              R"({"type":"numerical","name":"x","data-type":"f64","bounds":{"min":-1.7976931348623157e308,"max":-1.7976931348623157e308}})");
    stats = infinite.getFeatureStats(allocator);
    EXPECT_EQ(toJson(stats["stats"]),
              R"({"min":-1.7976931348623157e308,"max":-1.7976931348623157e308,"mean":-1.7976931348623157e308})");
    // Index 49 is the middle of the 99 distribution points.
    EXPECT_EQ(stats["distribution"][49].GetDouble(), std::numeric_limits<double>::lowest());
}

// Only place-holders were added, so there is no text: the zero-value rung gives u8, the column is
// no singleton, and the statistics hold an empty value with occurrence 0.
TEST(NumericalAggregator, AllMissingColumnIsAnEmptyNominalAttribute) {
    rapidjson::Document document;
    auto& allocator = document.GetAllocator();
    koPrep::tNumericalAggregator column("x", &placeHolders);
    column.addValue("?");
    column.addValue("");
    EXPECT_FALSE(column.isSingleton());
    EXPECT_EQ(toJson(column.getMetadata(allocator)),
              R"({"type":"nominal","name":"x","ordered":false,"data-type":"u8","values":[]})");
    EXPECT_EQ(toJson(column.getFeatureStats(allocator)),
              R"({"attribute-name":"x","type":"nominal","number-of-missing-values":2,"stats":{"most-common-value":)"
              R"({"value":"","occurrence":0},"least-common-value":{"value":"","occurrence":0},"mean-count":0},"distribution":[]})");
}

// Counts are a 3, b 1, c 3 and d 1. On each tie the text met first wins: a over c as most common,
// b over d as least common. mean-count is 8 values over 4 texts, 2, and the distribution has one
// entry per text.
TEST(NominalAggregator, StatisticsFollowTheFirstMetTextOnTies) {
    rapidjson::Document document;
    auto& allocator = document.GetAllocator();
    koPrep::tNominalAggregator column("c", &placeHolders);
    for (const char* text : {"a", "b", "c", "d", "a", "c", "a", "c", "NA"})
        column.addValue(text);
    rapidjson::Value stats = column.getFeatureStats(allocator);
    EXPECT_EQ(toJson(stats["stats"]),
              R"({"most-common-value":{"value":"a","occurrence":3},"least-common-value":{"value":"b","occurrence":1},"mean-count":2})");
    EXPECT_EQ(stats["number-of-missing-values"].GetUint64(), 1u);
    EXPECT_EQ(stats["distribution"].Size(), 4u);

    // Seven values over two texts is 3.5, reported as 3, so mean-count is an integer rounded down;
    // two texts give the bool type.
    koPrep::tNominalAggregator twoTexts("c", &placeHolders);
    for (const char* text : {"x", "x", "x", "x", "y", "y", "y"})
        twoTexts.addValue(text);
    EXPECT_EQ(twoTexts.getFeatureStats(allocator)["stats"]["mean-count"].GetUint64(), 3u);
    EXPECT_STREQ(twoTexts.getMetadata(allocator)["data-type"].GetString(), "bool");
}

// Byte-wise order puts digits before upper case before lower case, and "10" before "2" before "20"
// before "9"; the two-byte text sorts last because its first byte lies above every ASCII byte.
TEST(NominalAggregator, ValuesSortByteWiseAndOneTextIsASingleton) {
    rapidjson::Document document;
    koPrep::tNominalAggregator column("c", &placeHolders);
    for (const char* text : {"a", "B", "9", "10", "\xc3\xa9", "20", "2"})
        column.addValue(text);
    EXPECT_EQ(toJson(column.getMetadata(document.GetAllocator())["values"]),
              "[\"10\",\"2\",\"20\",\"9\",\"B\",\"a\",\"\xc3\xa9\"]");
    // One distinct text, however often repeated, makes a singleton.
    koPrep::tNominalAggregator single("s", &placeHolders);
    single.addValue("same");
    single.addValue("same");
    EXPECT_TRUE(single.isSingleton());
}
