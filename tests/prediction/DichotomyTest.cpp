/*
 * Tests the dichotomies that describe which values of one attribute are allowed: ordered ones hold
 * a half-open interval from a low to a high bound, unordered ones a flag per nominal code. Each
 * starts as the whole domain from makeWholeDomainDichotomy, is narrowed by restrict with a split
 * condition and a side, or by intersect with another dichotomy, and is read through contains,
 * isEmpty and toString. The factory tables makeOrderedDichotomy and makeUnorderedDichotomy are
 * indexed by data-type id.
 */
#include "prediction/Dichotomy.h"

#include "PredictionTestSupport.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace koML;
using namespace predictionTest;

std::unique_ptr<IDichotomy> wholeDomain(const std::unique_ptr<IAttribute>& attribute) {
    return makeWholeDomainDichotomy(*attribute);
}

TEST(OrderedDichotomy, FloatIntervalNarrowedFromBothSides) {
    const auto age = numerical(dataTypeF32, "age", DataValue(0.0f), DataValue(90.0f));
    auto dichotomy = wholeDomain(age);
    // The whole domain's upper bound is the maximum plus one, so the closed maximum 90 fits a
    // half-open interval: 90 is inside, 91 is not.
    EXPECT_EQ(dichotomy->toString(*age), "0.000000 \u2264 age < 91.000000");
    EXPECT_TRUE(dichotomy->contains(DataValue(90.0f)));
    EXPECT_FALSE(dichotomy->contains(DataValue(91.0f)));

    // As used here, side true keeps the values at or above the threshold (raising the low bound to
    // 30.5) and side false keeps those below it (lowering the high bound to 50).
    dichotomy->restrict(below(30.5f), true);
    dichotomy->restrict(below(50.0f), false);
    EXPECT_EQ(dichotomy->toString(*age), "30.500000 \u2264 age < 50.000000");
    EXPECT_FALSE(dichotomy->isEmpty());
    EXPECT_TRUE(dichotomy->contains(DataValue(30.5f)));
    EXPECT_FALSE(dichotomy->contains(DataValue(50.0f)));

    auto crossed = wholeDomain(age);
    // Low bound 50 above high bound 30.5 leaves nothing; toString still prints the bounds as they
    // stand.
    crossed->restrict(below(50.0f), true);
    crossed->restrict(below(30.5f), false);
    EXPECT_TRUE(crossed->isEmpty());
    EXPECT_EQ(crossed->toString(*age), "50.000000 \u2264 age < 30.500000");
}

TEST(OrderedDichotomy, ThresholdsAtTheBoundsEmptyTheInterval) {
    const auto age = numerical(dataTypeF32, "age", DataValue(0.0f), DataValue(90.0f));
    struct tCase {
        float threshold;
        bool side;
        bool empty;
    };
    // On the upper side 91 or 95 leave [91, 91) or less, and on the lower side 0 or -1 leave [0,
    // 0) or less, all empty; 90 upward leaves [90, 91) and 0.5 downward leaves [0, 0.5).
    for (const tCase& c : {tCase{91.0f, true, true}, tCase{95.0f, true, true}, tCase{0.0f, false, true},
                           tCase{-1.0f, false, true}, tCase{90.0f, true, false}, tCase{0.5f, false, false}}) {
        auto dichotomy = wholeDomain(age);
        dichotomy->restrict(below(c.threshold), c.side);
        EXPECT_EQ(dichotomy->isEmpty(), c.empty) << c.threshold << " side " << c.side;
    }
}

TEST(OrderedDichotomy, IntegerIntervalAndIntersection) {
    const auto depth = numerical(dataTypeI32, "depth", DataValue(-5), DataValue(7));
    // Integer bounds print without decimals: maximum 7 shows as 8.
    EXPECT_EQ(wholeDomain(depth)->toString(*depth), "-5 \u2264 depth < 8");

    const auto age = numerical(dataTypeF32, "age", DataValue(0.0f), DataValue(90.0f));
    const auto wider = numerical(dataTypeF32, "age", DataValue(30.5f), DataValue(119.0f));
    auto dichotomy = wholeDomain(age);
    const auto other = wholeDomain(wider);
    // Only the dichotomy called on narrows: its low bound rises to 30.5 and its high bound stays
    // the smaller 91, while the argument keeps its own 120.
    dichotomy->intersect(*other, true);
    EXPECT_EQ(dichotomy->toString(*age), "30.500000 \u2264 age < 91.000000");
    EXPECT_EQ(other->toString(*age), "30.500000 \u2264 age < 120.000000");
}

// A maximum without successor in its type stays allowed, and the text shows maximum + 1.
TEST(OrderedDichotomy, MaximumWithoutSuccessorStaysInTheDomain) {
    // 255 has no successor in u8, yet the text shows 256 and contains(255) still holds.
    const auto byte = numerical(dataTypeU8, "b", DataValue(static_cast<unsigned char>(0)),
                                DataValue(static_cast<unsigned char>(255)));
    auto dichotomy = wholeDomain(byte);
    EXPECT_EQ(dichotomy->toString(*byte), "0 \u2264 b < 256");
    EXPECT_TRUE(dichotomy->contains(DataValue(static_cast<unsigned char>(255))));
    auto copy = dichotomy->clone();
    // Restricting below 255 sets the high bound to 255, which excludes 255 itself.
    copy->restrict(makeThresholdCondition(DataValue(static_cast<unsigned char>(255))), false);
    EXPECT_EQ(copy->toString(*byte), "0 \u2264 b < 255");
    EXPECT_FALSE(copy->contains(DataValue(static_cast<unsigned char>(255))));
    // Keeping the side at or above 255 leaves [255, 256), which is not empty.
    dichotomy->restrict(makeThresholdCondition(DataValue(static_cast<unsigned char>(255))), true);
    EXPECT_EQ(dichotomy->toString(*byte), "255 \u2264 b < 256");
    EXPECT_FALSE(dichotomy->isEmpty());

    // A bool numerical feature behaves as 0 and 1, with true at the top.
    const auto flag = numerical(dataTypeBool, "flag", DataValue(false), DataValue(true));
    auto flags = wholeDomain(flag);
    EXPECT_EQ(flags->toString(*flag), "0 \u2264 flag < 2");
    EXPECT_TRUE(flags->contains(DataValue(true)));

    const auto big = numerical(dataTypeU64, "big", DataValue(0ull), DataValue(~0ull));
    // The maximum 18446744073709551615 prints as one more, a number beyond 64 bits.
    EXPECT_EQ(wholeDomain(big)->toString(*big), "0 \u2264 big < 18446744073709551616");
    const auto wide = numerical(dataTypeI64, "wide", DataValue(std::numeric_limits<long long>::min()),
                                DataValue(std::numeric_limits<long long>::max()));
    // Likewise the I64 maximum 9223372036854775807 prints plus one.
    EXPECT_EQ(wholeDomain(wide)->toString(*wide), "-9223372036854775808 \u2264 wide < 9223372036854775808");

    // Adding 1 to 1e8 in single precision gives 1e8 again.
    const auto far = numerical(dataTypeF32, "far", DataValue(-1e8f), DataValue(1e8f));
    auto farDichotomy = wholeDomain(far);
    EXPECT_TRUE(farDichotomy->contains(DataValue(1e8f)));
    // The text shows 100000001 though 1e8f + 1 rounds back to 1e8f, and 1e8 stays inside.
    EXPECT_EQ(farDichotomy->toString(*far), "-100000000.000000 \u2264 far < 100000001.000000");
    // Intersecting with an ordinary interval keeps the smaller bound.
    const auto near = numerical(dataTypeF32, "far", DataValue(0.0f), DataValue(10.0f));
    // Intersecting with [0, 11) takes its larger low bound and smaller high bound.
    farDichotomy->intersect(*wholeDomain(near), true);
    EXPECT_EQ(farDichotomy->toString(*far), "0.000000 \u2264 far < 11.000000");
}

TEST(OrderedDichotomy, VoidFeaturesHaveNoDichotomy) {
    // The void data-type's entry makes no dichotomy and returns null.
    EXPECT_EQ(makeOrderedDichotomy[dataTypeVoid](tBounds{}), nullptr);
}

TEST(UnorderedDichotomy, ColourTexts) {
    const auto colour = nominal(dataTypeU8, "colour", {"red", "green", "blue"});
    struct tCase {
        std::vector<bool> allowed;
        const char* text;
        bool empty;
    };
    // With three codes, every code allowed prints as excluding nothing; one allowed lists it with
    // ∈; two allowed list the one excluded with ∉; none allowed prints ∈ {} and is empty.
    for (const tCase& c : {tCase{{true, true, true}, "colour \u2209 {}", false},
                           tCase{{false, true, false}, "colour \u2208 {green}", false},
                           tCase{{true, false, true}, "colour \u2209 {green}", false},
                           tCase{{false, false, false}, "colour \u2208 {}", true}}) {
        // Built straight from one flag per code, with index as the code.
        const UnorderedDichotomy<unsigned char> dichotomy(c.allowed);
        EXPECT_EQ(dichotomy.toString(*colour), c.text);
        EXPECT_EQ(dichotomy.isEmpty(), c.empty);
    }
    // A nominal whole domain allows every code.
    EXPECT_EQ(wholeDomain(colour)->toString(*colour), "colour \u2209 {}");
}

TEST(UnorderedDichotomy, LongValueLists) {
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) names.push_back("v" + std::to_string(i));
    const auto twelve = nominal(dataTypeU8, "n", names);
    names.pop_back();
    const auto eleven = nominal(dataTypeU8, "n", names);
    auto flags = [](std::size_t n, std::size_t allowed) {
        std::vector<bool> set(n, false);
        for (std::size_t i = 0; i < allowed; ++i) set[i] = true;
        return set;
    };
    // With twelve values, twelve or eleven allowed print as an elided ∈ {...}, while ten allowed
    // list the two excluded codes.
    EXPECT_EQ(UnorderedDichotomy<unsigned char>(flags(12, 12)).toString(*twelve), "n \u2208 {...}");
    EXPECT_EQ(UnorderedDichotomy<unsigned char>(flags(12, 11)).toString(*twelve), "n \u2208 {...}");
    EXPECT_EQ(UnorderedDichotomy<unsigned char>(flags(12, 10)).toString(*twelve), "n \u2209 {v10,v11}");
    // Six of twelve lists the six allowed codes, but six of eleven lists the five excluded ones.
    EXPECT_EQ(UnorderedDichotomy<unsigned char>(flags(12, 6)).toString(*twelve), "n \u2208 {v0,v1,v2,v3,v4,v5}");
    EXPECT_EQ(UnorderedDichotomy<unsigned char>(flags(11, 6)).toString(*eleven), "n \u2209 {v6,v7,v8,v9,v10}");
}

TEST(UnorderedDichotomy, BoolAndValuelessFeatures) {
    const auto yesNo = nominal(dataTypeBool, "answer", {"no", "yes"});
    EXPECT_EQ(wholeDomain(yesNo)->toString(*yesNo), "answer \u2209 {}");
    // A nominal attribute with no values gives an empty whole domain.
    const auto none = nominal(dataTypeU16, "none", {});
    const auto empty = wholeDomain(none);
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_EQ(empty->toString(*none), "none \u2208 {}");
}

TEST(UnorderedDichotomy, RestrictKeepsOneSideOfTheSet) {
    const auto colour = nominal(dataTypeU8, "colour", {"red", "green", "blue"});
    auto second = wholeDomain(colour);
    // As used here, side true keeps the codes flagged in the set (red and blue) and side false
    // keeps the unflagged ones.
    second->restrict(valueSet({true, false, true}), true);
    EXPECT_EQ(second->toString(*colour), "colour \u2209 {green}");
    EXPECT_TRUE(second->contains(DataValue(static_cast<unsigned char>(2))));
    EXPECT_FALSE(second->contains(DataValue(static_cast<unsigned char>(1))));

    auto first = wholeDomain(colour);
    first->restrict(valueSet({true, false, true}), false);
    EXPECT_EQ(first->toString(*colour), "colour \u2208 {green}");

    auto nothing = wholeDomain(colour);
    // Keeping the codes outside a set that flags every code leaves nothing.
    nothing->restrict(valueSet({true, true, true}), false);
    EXPECT_TRUE(nothing->isEmpty());

    // Codes beyond a short set are outside it.
    auto shortSet = wholeDomain(colour);
    // With side false the codes past the one flag count as outside the set and are kept.
    shortSet->restrict(valueSet({true}), false);
    EXPECT_EQ(shortSet->toString(*colour), "colour \u2209 {red}");

    auto both = wholeDomain(colour);
    // {red, blue} intersected with {green} allows no code.
    both->intersect(*second, true);
    both->intersect(*first, true);
    EXPECT_TRUE(both->isEmpty());
}

TEST(Dichotomy, CloneIsIndependent) {
    const auto age = numerical(dataTypeF32, "age", DataValue(0.0f), DataValue(90.0f));
    const auto colour = nominal(dataTypeU8, "colour", {"red", "green", "blue"});
    for (const auto* attribute : {age.get(), colour.get()}) {
        const auto source = makeWholeDomainDichotomy(*attribute);
        // The copy is narrowed below while the source's text must stay as before.
        auto copy = source->clone();
        EXPECT_EQ(copy->toString(*attribute), source->toString(*attribute));
        const std::string before = source->toString(*attribute);
        if (attribute == age.get()) copy->restrict(below(10.0f), false);
        else copy->restrict(valueSet({true, false, false}), true);
        EXPECT_EQ(source->toString(*attribute), before);
        EXPECT_NE(copy->toString(*attribute), before);
    }
}

TEST(Dichotomy, NominalDichotomiesOnlyForCodeTypes) {
    // Void, signed and floating types all exit with the same message; bool and unsigned types make
    // a non-empty set for two codes.
    for (tDataTypeId type : {dataTypeVoid, dataTypeI8, dataTypeI32, dataTypeF32, dataTypeF64})
        EXPECT_EXIT_MESSAGE(makeUnorderedDichotomy[type](3), "Cannot make an nominal dichotomy of signed data-type.");
    for (tDataTypeId type : {dataTypeBool, dataTypeU8, dataTypeU16, dataTypeU32, dataTypeU64})
        EXPECT_FALSE(makeUnorderedDichotomy[type](2)->isEmpty());
}

TEST(Dichotomy, NominalAttributeMarkedOrderedGetsAValueSet) {
    // Even with the ordered flag set, a nominal attribute gets a set of codes, not an interval.
    const auto size = nominal(dataTypeU8, "size", {"small", "medium", "large"}, true);
    auto dichotomy = wholeDomain(size);
    dichotomy->restrict(valueSet({false, false, true}), true);
    EXPECT_EQ(dichotomy->toString(*size), "size \u2208 {large}");
}

} // namespace
