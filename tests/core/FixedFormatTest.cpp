/*
 * Checks that fixedText and appendFixed give exactly the C library's "%f" text for doubles:
 * infinities, NaNs, signed zeros, subnormals and the largest magnitudes. It also checks that
 * appendFigure and formatFigure print every NaN as "nan". expectAllAsPrinted compares each value
 * on its own, then compares a comma-joined line built by appendFixed, so appending must not
 * disturb text already in the line. Inputs are hand-picked boundaries, sweeps over powers of two
 * and dyadic fractions, and seeded random draws, so any failure can be reproduced.
 */
#include "core/FixedFormat.h"
#include "core/RunningStatistics.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The largest double has 309 integer digits, so sign, digits, point, six decimals and the
// terminator need about 318 bytes, which fits in 400.
std::string printed(double value) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return buffer;
}

// Every value is checked against the C library's "%f" text; returns the first mismatch.
void expectAllAsPrinted(const std::vector<double>& values) {
    std::string line;
    for (double value : values) {
        // The bit pattern is printed because neighbouring values can have identical "%f" text.
        ASSERT_EQ(koML::fixedText(value), printed(value)) << "bits " << std::bit_cast<std::uint64_t>(value);
        line += ',';
        koML::appendFixed(line, value);
    }
    std::string expected;
    for (double value : values) expected += ',' + printed(value);
    EXPECT_EQ(line, expected);
}

TEST(FixedFormat, SpecialValuesAndBoundariesAsPrinted) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // volatile keeps the division from being folded at compile time, so this NaN comes from real
    // float arithmetic and is then widened.
    const float zeroOverZero = [] {
        volatile float zero = 0.0f;
        return zero / zero;
    }();
    std::vector<double> values{0.0, -0.0, infinity, -infinity, nan, -nan, static_cast<double>(zeroOverZero),
                               -1e-7, 1e-7, 5e-7, -5e-7, 4.9999999e-7, 0.5, 1.0, -1.0, 0.1, 0.3f, 2.5e-6,
                               std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<float>::max(), 9007199254740993.0, 1e22, 1.8446744073709552e19,
                               3.402823466e38, 1e300, 123456.9999995, 999999.9999995};
    // Exact ties at the seventh digit (dyadic fractions), which round to even, and powers of two
    // across the whole exponent range.
    for (int i = -300; i <= 300; ++i) values.push_back(i / 128.0);
    // Dividing by 2^21 gives finer dyadic steps. In the loop above, 1/128 is 0.0078125 exactly, a
    // tie at the seventh decimal that rounds to even: 0.007812.
    for (int i = 0; i < 2000; i += 7) values.push_back(i / 2097152.0);
    // Every power of two from the smallest subnormal, 2^-1074, up to 2^1023.
    for (int e = -1074; e <= 1023; ++e) values.push_back(std::ldexp(1.0, e));
    // 1.9999999999999998 is the largest double below 2, so each value has every mantissa bit set.
    for (int e = -1074; e <= 1000; e += 3) values.push_back(-std::ldexp(1.9999999999999998, e));
    for (int e = -30; e <= 40; ++e) values.push_back(std::pow(10.0, e));
    expectAllAsPrinted(values);
}

TEST(FixedFormat, RandomValuesOfEveryMagnitudeAsPrinted) {
    // The fixed seed makes every run draw the same values.
    std::mt19937_64 draw(27);
    std::vector<double> values;
    // Any bit pattern (every exponent, sign, NaN payloads), single-precision values widened, and
    // probabilities in [0, 1] as the prediction lines hold.
    for (int i = 0; i < 20000; ++i) values.push_back(std::bit_cast<double>(draw()));
    for (int i = 0; i < 20000; ++i) values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(draw())));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 20000; ++i) values.push_back(unit(draw));
    std::uniform_real_distribution<double> wide(-1e7, 1e7);
    for (int i = 0; i < 20000; ++i) values.push_back(wide(draw));
    expectAllAsPrinted(values);
}

// Unlike the functions above, the figure functions drop a NaN's sign, while -0.0 keeps its sign as
// "-0.000000".
TEST(FixedFormat, FiguresPrintEveryNanAsNan) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::string line;
    koML::appendFigure(line, -nan);
    line += ',';
    koML::appendFigure(line, nan);
    line += ',';
    koML::appendFigure(line, -0.0);
    EXPECT_EQ(line, "nan,nan,-0.000000");
    EXPECT_EQ(koML::formatFigure(-nan), "nan");
}

} // namespace
