/*
 * Tests three helpers that relate doubles to the float range. saturatedFloat narrows a double and
 * sends values beyond the largest float to the infinity of their sign. withinFloatRange holds for
 * magnitudes up to the largest float and not one step beyond. roundsToFiniteFloat also admits
 * values a cast would round down to the largest float. Each boundary is pinned with
 * std::nextafter, and infinity and NaN are checked on every helper.
 */
#include "core/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(SaturatedFloat, BeyondTheFloatRangeGivesTheInfinityOfTheSign) {
    constexpr float largest = std::numeric_limits<float>::max();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ(koML::saturatedFloat(1e300), infinity);
    EXPECT_EQ(koML::saturatedFloat(-1e300), -infinity);
    // One double step above the largest float is out of range here, although a plain cast would
    // round it back to the largest float: saturation gives infinity instead.
    EXPECT_EQ(koML::saturatedFloat(std::nextafter(static_cast<double>(largest), 1e300)), infinity);
    EXPECT_EQ(koML::saturatedFloat(static_cast<double>(largest)), largest);
    EXPECT_EQ(koML::saturatedFloat(-static_cast<double>(largest)), -largest);
    EXPECT_EQ(koML::saturatedFloat(0.1), 0.1f);
    EXPECT_EQ(koML::saturatedFloat(-std::numeric_limits<double>::infinity()), -infinity);
    // NaN comes back as NaN and is not saturated to either infinity.
    EXPECT_TRUE(std::isnan(koML::saturatedFloat(std::nan(""))));
}

TEST(WithinFloatRange, HoldsUpToTheLargestFloatOfEitherSign) {
    const double largest = std::numeric_limits<float>::max();
    EXPECT_TRUE(koML::withinFloatRange(largest));
    EXPECT_TRUE(koML::withinFloatRange(-largest));
    EXPECT_TRUE(koML::withinFloatRange(0.0));
    EXPECT_FALSE(koML::withinFloatRange(std::nextafter(largest, 1e300)));
    // The bound is symmetric: one step below the negative largest float is also refused.
    EXPECT_FALSE(koML::withinFloatRange(-std::nextafter(largest, 1e300)));
    EXPECT_FALSE(koML::withinFloatRange(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(koML::withinFloatRange(std::nan("")));
}

TEST(RoundsToFiniteFloat, HoldsUpToHalfAStepBeyondTheLargestFloat) {
    const double largest = std::numeric_limits<float>::max();
    // This value lies halfway between the largest float (0x1.fffffep127) and 2^128, so it is the
    // first value whose cast is not finite.
    const double halfStepBeyond = 0x1.ffffffp127; // rounds to infinity (the tie goes to the even side)
    const double justBelow = std::nextafter(halfStepBeyond, 0.0);
    EXPECT_TRUE(koML::roundsToFiniteFloat(largest) && koML::roundsToFiniteFloat(-largest));
    EXPECT_TRUE(koML::roundsToFiniteFloat(justBelow) && koML::roundsToFiniteFloat(-justBelow));
    EXPECT_EQ(static_cast<float>(justBelow), std::numeric_limits<float>::max());
    EXPECT_FALSE(koML::roundsToFiniteFloat(halfStepBeyond) || koML::roundsToFiniteFloat(-halfStepBeyond));
    EXPECT_TRUE(std::isinf(static_cast<float>(halfStepBeyond)));
    EXPECT_FALSE(koML::roundsToFiniteFloat(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(koML::roundsToFiniteFloat(std::nan("")));
}

} // namespace
