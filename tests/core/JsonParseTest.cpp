#include "core/JsonParse.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

namespace {

rapidjson::Document parsed(const std::string& text) {
    rapidjson::Document document;
    const rapidjson::ParseResult result = koML::json::parse(text, document);
    EXPECT_FALSE(result.IsError()) << text << ": " << rapidjson::GetParseError_En(result.Code());
    return document;
}

// The one number of "[text]", which must be a double.
double doubleOf(const std::string& text) {
    const rapidjson::Document document = parsed("[" + text + "]");
    if (!document.IsArray() || document.Size() != 1 || !document[0].IsDouble()) {
        ADD_FAILURE() << text << " is not read as a double";
        return std::numeric_limits<double>::quiet_NaN();
    }
    return document[0].GetDouble();
}

std::uint64_t bitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

// Every double is its correctly rounded value, bit for bit: the compiler's reading of the same
// literal is the reference. Zeros keep their sign whatever their exponent.
TEST(JsonParse, DoublesAreCorrectlyRounded) {
    const std::string hugeInteger = "1" + std::string(400, '0');
    const std::string tinyFraction = "0." + std::string(399, '0') + "1";
    const struct {
        std::string text;
        double expected;
    } cases[] = {
        {"0e38", 0.0},
        {"0.0e39", 0.0},
        {"0.000e45", 0.0},
        {"0e400", 0.0},
        {"0E+99999999999999999999", 0.0},
        {"-0e400", -0.0},
        {"-0.0", -0.0},
        {"0.0e-400", 0.0},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"4.9406564584124654e-324", 4.9406564584124654e-324}, // the smallest subnormal
        {"5e-324", 5e-324},
        {"2.4703282292062328e-324", 4.9406564584124654e-324}, // just above half of it: rounds up
        {"2.4703282292062327e-324", 0.0},                     // just below: rounds to 0
        {"2.2250738585072011e-308", 2.2250738585072011e-308},  // the largest subnormal's neighbourhood
        {"1.7976931348623157e308", 1.7976931348623157e308},    // the largest finite double
        {"1.7976931348623158e308", 1.7976931348623157e308},
        {"0.29999998211860659", 0.29999998211860659},
        {"9007199254740993.0", 9007199254740993.0}, // 2^53 + 1 rounds to even
        {"1844674407370955161585.3", 1844674407370955161585.3},
        {"-0.000184467440737095516158", -0.000184467440737095516158},
        {"18446744073709551616", 18446744073709551616.0}, // 2^64: beyond 64 bits, a double
        {"-9223372036854775809", -9223372036854775809.0}, // below -2^63: a double
        {hugeInteger + "e-390", 1e10},
        {tinyFraction + "e400", 1.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bitsOf(doubleOf(c.text)), bitsOf(c.expected)) << c.text;
    }
}

// Integers written without fraction or exponent stay integers while they fit in 64 bits.
TEST(JsonParse, IntegersKeepTheirKind) {
    const rapidjson::Document document = parsed(
        "[0, -0, 9007199254740993, 9223372036854775807, 9223372036854775808, 18446744073709551615,"
        " -9223372036854775808, 1.0, 1e2]");
    EXPECT_TRUE(document[0].IsInt() && document[0].GetInt() == 0);
    EXPECT_TRUE(document[1].IsInt() && document[1].GetInt() == 0);
    EXPECT_TRUE(document[2].IsInt64() && document[2].GetInt64() == 9007199254740993);
    EXPECT_TRUE(document[3].IsInt64() && document[3].GetInt64() == std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(document[4].IsUint64() && !document[4].IsInt64() && document[4].GetUint64() == 9223372036854775808u);
    EXPECT_TRUE(document[5].IsUint64() && document[5].GetUint64() == std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(document[6].IsInt64() && document[6].GetInt64() == std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(document[7].IsDouble() && !document[7].IsInt());
    EXPECT_TRUE(document[8].IsDouble() && document[8].GetDouble() == 100.0);
}

// Grammar faults, numbers beyond the largest double, NUL bytes and lone surrogates are refused with
// RapidJSON's codes, also where a zero with a large exponent sends the text through a second
// reading; number-like text in strings is never touched.
TEST(JsonParse, ErrorsAndStrings) {
    using namespace std::string_literals;
    const struct {
        std::string text;
        rapidjson::ParseErrorCode code;
    } errors[] = {
        {"{\"a\": 1}\0 not JSON {{{"s, rapidjson::kParseErrorDocumentRootNotSingular},
        {"[0e400]\0"s, rapidjson::kParseErrorDocumentRootNotSingular},
        {"[1]\n\0"s, rapidjson::kParseErrorDocumentRootNotSingular},
        {"[\"a\0b\"]"s, rapidjson::kParseErrorStringMissQuotationMark},
        {R"(["\uD800"])", rapidjson::kParseErrorStringUnicodeSurrogateInvalid},
        {R"(["\uDC00"])", rapidjson::kParseErrorStringUnicodeSurrogateInvalid},
        {R"({"x\uDFFFy": 1})", rapidjson::kParseErrorStringUnicodeSurrogateInvalid},
        {"[\"\xED\xB0\x80\"]"s, rapidjson::kParseErrorStringUnicodeSurrogateInvalid}, // the same, unescaped
        {R"([0e400, "\uDC00"])", rapidjson::kParseErrorStringUnicodeSurrogateInvalid},
        {"[1e309]", rapidjson::kParseErrorNumberTooBig},
        {"[-1.7976931348623159e308]", rapidjson::kParseErrorNumberTooBig},
        {"[0e400, 1e400]", rapidjson::kParseErrorNumberTooBig},
        {"[0e400, 01.5]", rapidjson::kParseErrorArrayMissCommaOrSquareBracket},
        {"[0e400, 1.]", rapidjson::kParseErrorNumberMissFraction},
        {"[0e400, 1e]", rapidjson::kParseErrorNumberMissExponent},
        {"[0e400, -]", rapidjson::kParseErrorValueInvalid},
        {"[0e400] 1", rapidjson::kParseErrorDocumentRootNotSingular},
        {"[1,]", rapidjson::kParseErrorValueInvalid},
        {"", rapidjson::kParseErrorDocumentEmpty},
    };
    for (const auto& e : errors) {
        rapidjson::Document document;
        EXPECT_EQ(koML::json::parse(e.text, document).Code(), e.code) << e.text;
        EXPECT_TRUE(document.IsNull()) << e.text;
    }
    const rapidjson::Document document =
        parsed(R"({"a\"0e400": "0e400", "b": [0e400, "\\", 2.5e-1, "\uD83D\uDE00\u0000\uE000\uD7FF"]})");
    EXPECT_STREQ(document["a\"0e400"].GetString(), "0e400");
    EXPECT_EQ(bitsOf(document["b"][0].GetDouble()), bitsOf(0.0));
    EXPECT_STREQ(document["b"][1].GetString(), "\\");
    EXPECT_EQ(document["b"][2].GetDouble(), 0.25);
    // A surrogate pair, an escaped NUL and the code points on either side of the surrogates stand.
    EXPECT_EQ(std::string(document["b"][3].GetString(), document["b"][3].GetStringLength()),
              "\xF0\x9F\x98\x80\0\xEE\x80\x80\xED\x9F\xBF"s);
}

// An object that names a member twice is refused, wherever it stands and however its names are
// written; the same name in different objects, and names that are alike but not the same, are not.
TEST(JsonParse, MembersNamedTwice) {
    using namespace std::string_literals;
    std::string wide = "{";
    for (int i = 0; i < 1000; ++i) wide += "\"m" + std::to_string(i) + "\": " + std::to_string(i) + ",";
    const std::string deep = std::string(100000, '[') + R"({"left": 1, "right": 2, "left": 3})" + std::string(100000, ']');
    const struct {
        std::string text;
        std::string name;
    } repeated[] = {
        {R"({"number-of-trees": 5, "mode": "classification", "number-of-trees": 0})", "number-of-trees"},
        {R"({"a": 1, "\u0061": 2})", "a"}, // names compare as decoded
        {R"([{"x": {"b": [], "c": [{"b": 1, "d": 2, "b": 3}]}}])", "b"},
        {R"({"": 1, "": 2})", ""},
        {R"({"a\u0000b": 1, "a\u0000b": 2})", "a\0b"s},
        {R"({"weight": 1, "left": {"aggregate": [1]}, "right": {"aggregate": [2], "aggregate": [3]}})", "aggregate"},
        {wide + R"("m500": 0})", "m500"},
        {deep, "left"},
    };
    for (const auto& r : repeated) {
        rapidjson::Document document;
        const koML::json::tParseResult result = koML::json::parse(r.text, document);
        EXPECT_EQ(result.Code(), rapidjson::kParseErrorTermination) << r.text.substr(0, 80);
        EXPECT_EQ(result.repeatedMember, r.name) << r.text.substr(0, 80);
        EXPECT_TRUE(document.IsNull()) << r.text.substr(0, 80);
    }
    // Alike names: of one length with the same first, middle and last characters, differing in
    // case, in a trailing blank or after a NUL.
    const std::string alike[] = {
        R"({"a": {"a": 1}, "b": [{"a": 1}, {"a": 2}], "c": {"b": 2}})",
        R"({"axxxb": 1, "ayxyb": 2, "a": 3, "A": 4, "a ": 5, "a\u0000": 6, "a\u0000b": 7, "a\u0000c": 8})",
        R"({"output-type": "u8", "trees": [], "mode": "classification", "type": "ForestClassifier"})",
        wide + R"("m1000": 0})",
    };
    for (const std::string& text : alike) {
        const rapidjson::Document document = parsed(text);
        EXPECT_TRUE(document.IsObject()) << text.substr(0, 80);
    }
}

} // namespace
