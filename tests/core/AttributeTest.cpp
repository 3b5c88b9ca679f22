/*
 * Checks the attributes made by the numerical and nominal factory tables, which are indexed by
 * data-type id: how each one parses text, prints a value, measures distance, reports bounds, and
 * builds or applies split conditions. Each test builds fresh attributes, through the numerical
 * helper or through makeNominalAttribute, feeds them DataValue variants and compares the results.
 * Refusals that end the process are caught with EXPECT_EXIT_MESSAGE or runCatchingExit, and access
 * to the wrong alternative with std::bad_variant_access. A split condition holds either a
 * threshold value, read with std::get<0>, or a set of per-value flags, read with std::get<1>.
 */
#include "core/Attribute.h"
#include "core/Random.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>

namespace {

using koML::DataValue;
using koML::tBounds;

// Picks the factory for the type id from makeNumericalAttribute and names every attribute "a".
// Bounds default to empty, so tests that depend on a range must pass one.
std::unique_ptr<koML::IAttribute> numerical(koML::tDataTypeId id, tBounds bounds = {}) {
    return koML::makeNumericalAttribute[id]("a", std::move(bounds));
}

// One row of the parse table: a type id, the input text and the value that parse must return for
// it.
struct tParseCase {
    koML::tDataTypeId id;
    std::string text;
    DataValue expected; // the empty value: refused
};

// Integer and float parsing is strict. A leading sign or a leading space is accepted, but trailing
// characters, fractions, hex integers and values outside the type are refused rather than wrapped.
// The boolean type refuses nothing: "1", "true" and "True" read as true, and any other text, even
// "TRUE" or an empty string, reads as false. Hex floats are read for doubles, so 0x1p1 gives 2.0.
TEST(Attribute, NumericalParseTable) {
    using uc = unsigned char;
    const tParseCase cases[] = {
        {1, "1", DataValue{true}},
        {1, "true", DataValue{true}},
        {1, "True", DataValue{true}},
        {1, "TRUE", DataValue{false}},
        {1, "yes", DataValue{false}},
        {1, "0", DataValue{false}},
        {1, "", DataValue{false}},
        {2, "255", DataValue{uc(255)}},
        // Out of range for unsigned char: refused rather than wrapped to 0, 44 or 251.
        {2, "256", DataValue{}},
        {2, "300", DataValue{}},
        {2, "-5", DataValue{}},
        {2, "-0", DataValue{uc(0)}},
        {2, "+7", DataValue{uc(7)}},
        {2, " 7", DataValue{uc(7)}},
        {2, "7 ", DataValue{}},
        {2, "7\r", DataValue{}},
        {2, "7.0", DataValue{}},
        {2, "0x7", DataValue{}},
        {2, "", DataValue{}},
        {2, "-", DataValue{}},
        {8, "-1", DataValue{-1}},
        {8, "-2147483648", DataValue{std::numeric_limits<int>::min()}},
        // 4294967295 does not fit an int: refused rather than wrapped to -1.
        {8, "4294967295", DataValue{}},
        {8, "2147483648", DataValue{}},
        // 200 does not fit a signed char: refused rather than wrapped to -56.
        {6, "200", DataValue{}},
        {6, "-128", DataValue{static_cast<signed char>(-128)}},
        {5, "18446744073709551615", DataValue{18446744073709551615ull}},
        {5, "18446744073709551616", DataValue{}},
        {9, "-9223372036854775808", DataValue{std::numeric_limits<long long>::min()}},
        {9, "9223372036854775808", DataValue{}},
        {11, "inf", DataValue{}},
        {11, "1e400", DataValue{}},
        {11, "-inf", DataValue{-std::numeric_limits<double>::infinity()}},
        {11, "2.5", DataValue{2.5}},
        {11, " 2.5", DataValue{2.5}},
        {11, "2.5 ", DataValue{}},
        {11, "0x1p1", DataValue{2.0}},
        {11, "", DataValue{}},
        {10, "1e39", DataValue{std::numeric_limits<float>::infinity()}},
        {10, "0.1", DataValue{0.1f}},
        {0, "1", DataValue{}},
    };
    // Each case gets a fresh attribute, so no parse depends on an earlier one. The failure message
    // names the type and text of the case.
    for (const tParseCase& c : cases) {
        const auto attribute = numerical(c.id);
        EXPECT_EQ(attribute->parse(c.text), c.expected) << "type " << int(c.id) << " text '" << c.text << "'";
    }
    // NaN compares unequal to itself, so it cannot be a table row. Its alternative index and
    // std::isnan are checked instead.
    const DataValue nan = numerical(11)->parse("nan");
    // ASSERT stops the test here, because std::get on another alternative would throw.
    ASSERT_EQ(nan.index(), 11u);
    EXPECT_TRUE(std::isnan(std::get<double>(nan)));
}

TEST(Attribute, ParseReadsOnlyTheView) {
    // The characters after the view are not part of the text.
    const std::string line = "12,34";
    // Only "12" is in view. A parser that read past the end of the view would meet the trailing
    // ",34".
    EXPECT_EQ(numerical(8)->parse(std::string_view(line).substr(0, 2)), DataValue{12});
    EXPECT_EQ(numerical(11)->parse(std::string_view(line).substr(0, 2)), DataValue{12.0});
}

// toString prints integers as plain decimals, bool as 1, and floats in fixed notation with six
// decimals, so 1e20 prints all 21 digits. The empty value of the void type prints as "void".
TEST(Attribute, NumericalToString) {
    EXPECT_EQ(numerical(0)->toString(DataValue{}), "void");
    EXPECT_EQ(numerical(1)->toString(DataValue{true}), "1");
    EXPECT_EQ(numerical(6)->toString(DataValue{static_cast<signed char>(-5)}), "-5");
    EXPECT_EQ(numerical(2)->toString(DataValue{static_cast<unsigned char>(200)}), "200");
    EXPECT_EQ(numerical(10)->toString(DataValue{2.5f}), "2.500000");
    EXPECT_EQ(numerical(11)->toString(DataValue{std::numeric_limits<double>::infinity()}), "inf");
    EXPECT_EQ(numerical(11)->toString(DataValue{1e20}), "100000000000000000000.000000");
}

// Nominal codes are positions in the values list, so "a" is 0 and "b" is 1. Lookup is
// case-sensitive, so "A" is refused. A repeated name still counts as a value (valueCount is 3):
// code 2 prints "a", while parsing "a" finds its first position.
TEST(Attribute, NominalCodesAndNames) {
    const auto attribute = koML::makeNominalAttribute[2]("c", {"a", "b", "a"}, false);
    const auto& data = koML::asAttribute(*attribute);
    EXPECT_EQ(data.valueCount(), 3u);
    EXPECT_FALSE(data.ordered);
    EXPECT_EQ(attribute->parse("a"), DataValue{static_cast<unsigned char>(0)});
    EXPECT_EQ(attribute->parse("b"), DataValue{static_cast<unsigned char>(1)});
    EXPECT_EQ(attribute->parse("A"), DataValue{});
    EXPECT_EQ(attribute->toString(DataValue{static_cast<unsigned char>(2)}), "a");
    const auto two = koML::makeNominalAttribute[4]("d", {"x", "y"}, true);
    // A code with no value behind it prints a message instead of failing; 5 lies past the two
    // values.
    EXPECT_EQ(two->toString(DataValue{5u}), "Unknown value: 5");
    // Nominal distance is 0 for equal codes and 1 for any differing pair, with no scale between
    // them.
    EXPECT_EQ(attribute->distance(DataValue{static_cast<unsigned char>(1)}, DataValue{static_cast<unsigned char>(1)}), 0.0f);
    EXPECT_EQ(attribute->distance(DataValue{static_cast<unsigned char>(0)}, DataValue{static_cast<unsigned char>(1)}), 1.0f);

    // The boolean type can hold a two-valued nominal attribute: false is the first value and true
    // the second.
    const auto flag = koML::makeNominalAttribute[1]("f", {"no", "yes"}, false);
    EXPECT_EQ(flag->parse("yes"), DataValue{true});
    EXPECT_EQ(flag->toString(DataValue{true}), "yes");
}

// The factory exits for ids whose type it refuses to use for codes, and also when there are more
// values than the type has codes.
TEST(Attribute, NominalFactoryRefusals) {
    EXPECT_EXIT_MESSAGE(koML::makeNominalAttribute[8]("age", {"a"}, false),
                        "Cannot make an nominal attribute of signed data-type: age");
    EXPECT_EXIT_MESSAGE(koML::makeNominalAttribute[0]("v", {}, false),
                        "Cannot make an nominal attribute of signed data-type: v");
    EXPECT_EXIT_MESSAGE(koML::makeNominalAttribute[10]("f", {}, false),
                        "Cannot make an nominal attribute of signed data-type: f");
    // Codes must number every value: 3 values do not fit bool, 257 do not fit u8.
    EXPECT_EXIT_MESSAGE(koML::makeNominalAttribute[1]("b", {"x", "y", "z"}, false),
                        "Too many values for the data type of nominal attribute: b");
    std::vector<std::string> many;
    for (int i = 0; i < 257; ++i) many.push_back(std::to_string(i));
    EXPECT_EXIT_MESSAGE(koML::makeNominalAttribute[2]("m", many, false),
                        "Too many values for the data type of nominal attribute: m");
    // Dropping one value leaves 256, exactly the codes 0 to 255, so the same call now succeeds.
    many.pop_back();
    EXPECT_EQ(koML::asAttribute(*koML::makeNominalAttribute[2]("m", many, false)).valueCount(), 256u);
}

TEST(Attribute, TestSendsValuesToTheRightChild) {
    const auto f = numerical(10);
    const koML::SplitCondition threshold = koML::makeThresholdCondition(DataValue{2.5f});
    EXPECT_TRUE(f->test(threshold, DataValue{2.5f}));
    EXPECT_TRUE(f->test(threshold, DataValue{3.0f}));
    EXPECT_FALSE(f->test(threshold, DataValue{2.4f}));
    EXPECT_TRUE(f->test(threshold, DataValue{std::numeric_limits<float>::quiet_NaN()}));
    EXPECT_TRUE(numerical(0)->test(koML::SplitCondition{}, DataValue{}));
    // -1 lies below the threshold 0, so it goes to the false side.
    EXPECT_FALSE(numerical(8)->test(koML::makeThresholdCondition(DataValue{0}), DataValue{-1}));

    const auto nominal = koML::makeNominalAttribute[3]("n", {"a", "b", "c"}, false);
    // The flags are indexed by nominal code, so code 1 reads true and code 2 reads false.
    const koML::SplitCondition set = koML::makeValueSetCondition({false, true, false});
    EXPECT_TRUE(nominal->test(set, DataValue{static_cast<unsigned short>(1)}));
    EXPECT_FALSE(nominal->test(set, DataValue{static_cast<unsigned short>(2)}));
    // A code beyond the set is refused instead of read out of range.
    EXPECT_EQ(tovanTest::runCatchingExit([&] { nominal->test(set, DataValue{static_cast<unsigned short>(7)}); }).status, 1);
    // The wrong alternative is a programming error reported by the checked access.
    EXPECT_THROW(f->test(threshold, DataValue{2.5}), std::bad_variant_access);
}

// Numerical distance divides the difference by the range of the bounds. With bounds 0 to 200, the
// values 50 and 150 give 100 / 200 = 0.5.
TEST(Attribute, DistanceAndBounds) {
    const auto u8 = numerical(2, {DataValue{static_cast<unsigned char>(0)}, DataValue{static_cast<unsigned char>(200)}});
    EXPECT_FLOAT_EQ(u8->distance(DataValue{static_cast<unsigned char>(50)}, DataValue{static_cast<unsigned char>(150)}), 0.5f);
    EXPECT_EQ(u8->distance(DataValue{static_cast<unsigned char>(7)}, DataValue{static_cast<unsigned char>(7)}), 0.0f);
    // Integer bounds spanning the whole type: the range is the true one, not a wrapped negative one.
    const auto i32 = numerical(8, {DataValue{std::numeric_limits<int>::min()}, DataValue{std::numeric_limits<int>::max()}});
    // From 0 to the int maximum is 2147483647 over a range of 4294967295, which rounds to 0.5 as a
    // float.
    EXPECT_EQ(i32->distance(DataValue{0}, DataValue{std::numeric_limits<int>::max()}), 0.5f);
    const auto i64 = numerical(9, {DataValue{std::numeric_limits<long long>::min()},
                                   DataValue{std::numeric_limits<long long>::max()}});
    // Likewise, the long long minimum to 0 is half of that type's full range.
    EXPECT_EQ(i64->distance(DataValue{std::numeric_limits<long long>::min()}, DataValue{0LL}), 0.5f);
    const auto narrow = numerical(8, {DataValue{-3}, DataValue{5}});
    // The range is 5 - (-3) = 8 and the difference is 1 - (-3) = 4, so the distance is 0.5.
    EXPECT_EQ(narrow->distance(DataValue{-3}, DataValue{1}), 0.5f);
    // Equal bounds give the feature no scale: it adds 0 rather than 0 / 0.
    const auto flat = numerical(10, {DataValue{2.0f}, DataValue{2.0f}});
    EXPECT_EQ(flat->distance(DataValue{2.0f}, DataValue{2.0f}), 0.0f);

    // appendBounds adds to both vectors in call order: a [0, 1] pair for each of the three nominal
    // values, then the double bounds as floats, then a 0 pair for the void attribute.
    std::vector<float> lower, upper;
    koML::makeNominalAttribute[2]("n", {"a", "b", "c"}, false)->appendBounds(lower, upper);
    numerical(11, {DataValue{-1.5}, DataValue{2.5}})->appendBounds(lower, upper);
    numerical(0)->appendBounds(lower, upper);
    EXPECT_EQ(lower, (std::vector<float>{0, 0, 0, -1.5f, 0}));
    EXPECT_EQ(upper, (std::vector<float>{1, 1, 1, 2.5f, 0}));
    // f64 bounds beyond the float range become the largest finite floats, not an undefined conversion.
    lower.clear();
    upper.clear();
    numerical(11, {DataValue{-1e300}, DataValue{1e300}})->appendBounds(lower, upper);
    EXPECT_EQ(lower, (std::vector<float>{-std::numeric_limits<float>::max()}));
    EXPECT_EQ(upper, (std::vector<float>{std::numeric_limits<float>::max()}));
}

// Integer thresholds are drawn with both ends included, so 300 draws between 3 and 5 must hit all
// three values.
TEST(Attribute, RandomSplitsStayInTheDomain) {
    const auto i32 = numerical(8, {DataValue{3}, DataValue{5}});
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) seen.insert(std::get<int>(std::get<0>(i32->randomSplit())));
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5}));
    const auto i8 = numerical(6, {DataValue{static_cast<signed char>(-128)}, DataValue{static_cast<signed char>(127)}});
    // Over the full signed char range the draw must keep that alternative; std::get throws
    // otherwise.
    for (int i = 0; i < 200; ++i) (void)std::get<signed char>(std::get<0>(i8->randomSplit()));

    const auto f = numerical(10, {DataValue{0.0f}, DataValue{1.0f}});
    // Float thresholds land above the lower bound and at most at the upper one.
    for (int i = 0; i < 1000; ++i) {
        const float t = std::get<float>(std::get<0>(f->randomSplit()));
        EXPECT_GT(t, 0.0f);
        EXPECT_LE(t, 1.0f);
    }
    // Bounds whose difference overflows the type: thresholds stay finite and within them.
    const auto far = numerical(10, {DataValue{-3e38f}, DataValue{3e38f}});
    const auto limits = numerical(11, {DataValue{std::numeric_limits<double>::lowest()},
                                       DataValue{std::numeric_limits<double>::max()}});
    for (int i = 0; i < 200; ++i) {
        const float t = std::get<float>(std::get<0>(far->randomSplit()));
        EXPECT_TRUE(t >= -3e38f && t <= 3e38f) << t;
        EXPECT_TRUE(std::isfinite(std::get<double>(std::get<0>(limits->randomSplit()))));
    }
    // The boolean type yields an empty threshold, and the void type a float 0.
    EXPECT_TRUE(koML::isEmptyValue(std::get<0>(numerical(1)->randomSplit())));
    EXPECT_EQ(std::get<0>(numerical(0)->randomSplit()), DataValue{0.0f});

    const auto nominal = koML::makeNominalAttribute[2]("n", {"a", "b", "c", "d"}, false);
    // A nominal random split is a set of flags, one for each of the four values.
    EXPECT_EQ(std::get<1>(nominal->randomSplit())->size(), 4u);
}

// splitFromFloats takes the float at the given index as the threshold, converted to the
// attribute's type. It is widened for double and truncated toward zero for int (-3.9 gives -3).
// For bool it is false at 0 or NaN and true otherwise.
TEST(Attribute, SplitFromFloats) {
    const std::vector<float> position{2.7f, -3.9f, 0.0f, std::numeric_limits<float>::quiet_NaN(), 1e20f};
    EXPECT_EQ(std::get<0>(numerical(10)->splitFromFloats(position, 0)), DataValue{2.7f});
    EXPECT_EQ(std::get<0>(numerical(11)->splitFromFloats(position, 0)), DataValue{static_cast<double>(2.7f)});
    EXPECT_EQ(std::get<0>(numerical(8)->splitFromFloats(position, 1)), DataValue{-3});
    EXPECT_EQ(std::get<0>(numerical(1)->splitFromFloats(position, 2)), DataValue{false});
    EXPECT_EQ(std::get<0>(numerical(1)->splitFromFloats(position, 3)), DataValue{false});
    EXPECT_EQ(std::get<0>(numerical(1)->splitFromFloats(position, 0)), DataValue{true});
    // Floats beyond an integer type are clamped to it, NaN gives 0.
    EXPECT_EQ(std::get<0>(numerical(2)->splitFromFloats(position, 4)), DataValue{static_cast<unsigned char>(255)});
    EXPECT_EQ(std::get<0>(numerical(2)->splitFromFloats(position, 1)), DataValue{static_cast<unsigned char>(0)});
    EXPECT_EQ(std::get<0>(numerical(8)->splitFromFloats(position, 3)), DataValue{0});

    // Nominal flags come from the weights in order: 2.0 and NaN keep their value in the set, while
    // the negative -1.0 leaves its value out.
    const auto nominal = koML::makeNominalAttribute[2]("n", {"a", "b", "c"}, false);
    const std::vector<float> weights{2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
    EXPECT_EQ(*std::get<1>(nominal->splitFromFloats(weights, 0)), (std::vector<bool>{true, false, true}));
}

} // namespace
