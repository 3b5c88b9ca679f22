/*
 * Checks how data type names, numeric type ids and the alternatives of the DataValue variant line
 * up, how JSON values become DataValues for each type id, and how SplitCondition copies behave.
 * fromJson parses text with RapidJSON and passes the document to jsonToDataValue. The conversion
 * table expects an empty DataValue wherever the JSON kind, sign, range or number form does not
 * suit the target id. Unknown names and ids are expected to end the program with a message,
 * checked through EXPECT_EXIT_MESSAGE.
 */
#include "core/DataType.h"
#include "core/DataValue.h"
#include "core/Json.h"
#include "core/SplitCondition.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using koML::DataValue;

// A parse error is reported as a non-fatal failure that names the text, and the conversion still
// runs, so the other table rows still run.
DataValue fromJson(koML::tDataTypeId id, const char* text) {
    rapidjson::Document document;
    document.Parse(text);
    EXPECT_FALSE(document.HasParseError()) << text;
    return koML::jsonToDataValue(id, document);
}

// Lookup is exact: "F64" and "f64 " are refused, not normalised. Id 12 is expected to lie outside
// the known ids.
TEST(DataType, NamesAreExact) {
    EXPECT_EQ(koML::parseDataType("f64"), 11);
    EXPECT_EQ(koML::parseDataType("void"), 0);
    EXPECT_EQ(koML::parseDataType("u16"), 3);
    EXPECT_EXIT_MESSAGE(koML::parseDataType("F64"), "Unknown DataColumn type.");
    EXPECT_EXIT_MESSAGE(koML::parseDataType("f64 "), "Unknown DataColumn type.");
    EXPECT_EXIT_MESSAGE(koML::dataTypeName(12), "Unknown basic data type: 12");
}

TEST(DataType, IdsMatchValueAlternatives) {
    static_assert(koML::dataTypeIdOf<float> == 10);
    static_assert(std::is_same_v<std::variant_alternative_t<5, DataValue>, koML::tDataType<5>>);
    static_assert(std::is_same_v<std::variant_alternative_t<6, DataValue>, koML::tDataType<6>>);
    static_assert(koML::labelTypeIndex<unsigned long long> == 4);
    // visitDataType hands the lambda a tag whose ::type is the C++ type for the id. The void id
    // yields 0 because sizeof cannot apply to void, and id 9 is expected to be an 8-byte type.
    const std::size_t size = koML::visitDataType(9, [](auto type) -> std::size_t {
        using V = typename decltype(type)::type;
        if constexpr (std::is_void_v<V>) return 0;
        else return sizeof(V);
    });
    EXPECT_EQ(size, 8u);
}

// One conversion row: the target type id, the JSON text, and the DataValue expected from it (empty
// when refused).
struct tJsonCase {
    koML::tDataTypeId id;
    const char* json;
    DataValue expected;
};

// Bool (id 1) takes true or any non-negative integer, with nonzero read as true, and refuses
// negatives, "1.0" and strings. Integer ids refuse decimal-point text such as "5.0". Float ids
// refuse integer-written text ("2" for f32, "0" for f64) but accept "0.0". Void (id 0) accepts
// nothing.
TEST(JsonToDataValue, ConversionTable) {
    const tJsonCase cases[] = {
        {1, "1", DataValue{true}},
        {1, "0", DataValue{false}},
        {1, "2", DataValue{true}},
        {1, "true", DataValue{true}},
        {1, "-1", DataValue{}},
        {1, "1.0", DataValue{}},
        {1, "\"1\"", DataValue{}},
        // Integers out of the type's range are refused instead of wrapped (256 for u8 would be 0).
        {2, "256", DataValue{}},
        {2, "300", DataValue{}},
        {2, "255", DataValue{static_cast<unsigned char>(255)}},
        {2, "5.0", DataValue{}},
        // 65537 for u16 would wrap to 1: refused.
        {3, "65537", DataValue{}},
        {5, "18446744073709551615", DataValue{18446744073709551615ull}},
        {4, "-5", DataValue{}},
        // -129 and 200 for i8 would wrap to 127 and -56: refused.
        {6, "-129", DataValue{}},
        {6, "200", DataValue{}},
        {6, "-128", DataValue{static_cast<signed char>(-128)}},
        {9, "9223372036854775807", DataValue{9223372036854775807ll}},
        {9, "9223372036854775808", DataValue{}},
        {9, "-9223372036854775808", DataValue{static_cast<long long>(-9223372036854775807ll - 1)}},
        {10, "1e39", DataValue{}},
        // A bound that rounds to the largest float is an f32 bound, as the metadata generator decides.
        {10, "3.40282356e38", DataValue{std::numeric_limits<float>::max()}},
        {10, "-3.40282356e38", DataValue{-std::numeric_limits<float>::max()}},
        {10, "3.4028236e38", DataValue{}},
        {10, "2.5", DataValue{2.5f}},
        {10, "2", DataValue{}},
        {11, "1e39", DataValue{1e39}},
        {11, "0", DataValue{}},
        {11, "0.0", DataValue{0.0}},
        {11, "null", DataValue{}},
        {11, "[1.5]", DataValue{}},
        {0, "1.5", DataValue{}},
        {0, "true", DataValue{}},
    };
    // The id is cast to int so the failure output shows it as a number.
    for (const tJsonCase& c : cases)
        EXPECT_EQ(fromJson(c.id, c.json), c.expected) << "type " << int(c.id) << " json " << c.json;
}

// The JSON path reports an unknown id with the same message as dataTypeName.
TEST(JsonToDataValue, UnknownIdEndsTheProgram) {
    EXPECT_EXIT_MESSAGE(fromJson(12, "1"), "Unknown basic data type: 12");
}

TEST(SplitCondition, CopiesOwnTheirValueSet) {
    // Alternative 1 holds a value set that is reached through a dereference. A copy must get its
    // own vector, so writes through the copy leave the original unchanged.
    koML::SplitCondition original = koML::makeValueSetCondition({false, true, false, true});
    koML::SplitCondition copy = original;
    (*std::get<1>(copy))[0] = true;
    (*std::get<1>(copy))[1] = false;
    EXPECT_EQ(*std::get<1>(original), (std::vector<bool>{false, true, false, true}));
    // A move carries the copy's changed contents.
    koML::SplitCondition moved = std::move(copy);
    EXPECT_EQ(*std::get<1>(moved), (std::vector<bool>{true, false, false, true}));

    // Default construction picks alternative 0, which holds an empty value.
    const koML::SplitCondition defaulted;
    ASSERT_EQ(defaulted.index(), 0u);
    EXPECT_TRUE(koML::isEmptyValue(std::get<0>(defaulted)));

    // A null value set copies as null instead of being dereferenced.
    const koML::SplitCondition nullSet{std::in_place_index<1>, koML::tValueSet()};
    const koML::SplitCondition nullCopy = nullSet;
    EXPECT_FALSE(std::get<1>(nullCopy));
}

} // namespace
