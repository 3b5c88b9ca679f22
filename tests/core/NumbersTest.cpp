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
    EXPECT_EQ(koML::saturatedFloat(std::nextafter(static_cast<double>(largest), 1e300)), infinity);
    EXPECT_EQ(koML::saturatedFloat(static_cast<double>(largest)), largest);
    EXPECT_EQ(koML::saturatedFloat(-static_cast<double>(largest)), -largest);
    EXPECT_EQ(koML::saturatedFloat(0.1), 0.1f);
    EXPECT_EQ(koML::saturatedFloat(-std::numeric_limits<double>::infinity()), -infinity);
    EXPECT_TRUE(std::isnan(koML::saturatedFloat(std::nan(""))));
}

TEST(WithinFloatRange, HoldsUpToTheLargestFloatOfEitherSign) {
    const double largest = std::numeric_limits<float>::max();
    EXPECT_TRUE(koML::withinFloatRange(largest));
    EXPECT_TRUE(koML::withinFloatRange(-largest));
    EXPECT_TRUE(koML::withinFloatRange(0.0));
    EXPECT_FALSE(koML::withinFloatRange(std::nextafter(largest, 1e300)));
    EXPECT_FALSE(koML::withinFloatRange(-std::nextafter(largest, 1e300)));
    EXPECT_FALSE(koML::withinFloatRange(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(koML::withinFloatRange(std::nan("")));
}

} // namespace
