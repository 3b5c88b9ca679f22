#include "core/FixedFormat.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace koML {

namespace {

using u128 = unsigned __int128;

constexpr std::uint64_t million = 1000000;

// Appends the decimal digits of a non-zero or zero 128-bit integer.
void appendDigits(std::string& line, u128 value) {
    char digits[40];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    while (count > 0) line.push_back(digits[--count]);
}

// Appends the digits of mantissa * 2^shift for integers beyond 128 bits: base 10^9 limbs, doubled
// `shift` times in one pass per 32 bits.
void appendLargeInteger(std::string& line, std::uint64_t mantissa, int shift) {
    // Little-endian base-2^32 limbs of mantissa << shift.
    std::vector<std::uint32_t> limbs(static_cast<std::size_t>(shift / 32) + 3, 0);
    const int bit = shift % 32;
    const u128 shifted = static_cast<u128>(mantissa) << bit;
    const std::size_t base = static_cast<std::size_t>(shift / 32);
    limbs[base] = static_cast<std::uint32_t>(shifted);
    limbs[base + 1] = static_cast<std::uint32_t>(shifted >> 32);
    limbs[base + 2] = static_cast<std::uint32_t>(shifted >> 64);
    while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
    // Repeated division by 10^9 gives the decimal groups from the lowest.
    std::vector<std::uint32_t> groups;
    while (!limbs.empty()) {
        std::uint64_t remainder = 0;
        for (std::size_t i = limbs.size(); i-- > 0;) {
            const std::uint64_t current = (remainder << 32) | limbs[i];
            limbs[i] = static_cast<std::uint32_t>(current / 1000000000u);
            remainder = current % 1000000000u;
        }
        groups.push_back(static_cast<std::uint32_t>(remainder));
        while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
    }
    appendDigits(line, groups.back());
    for (std::size_t g = groups.size() - 1; g-- > 0;) {
        char digits[9];
        std::uint32_t group = groups[g];
        for (int i = 8; i >= 0; --i) {
            digits[i] = static_cast<char>('0' + group % 10);
            group /= 10;
        }
        line.append(digits, 9);
    }
}

// Appends a count of millionths as whole part, point and six digits.
void appendMillionths(std::string& line, u128 millionths) {
    appendDigits(line, millionths / million);
    line.push_back('.');
    auto fraction = static_cast<std::uint32_t>(millionths % million);
    char digits[6];
    for (int i = 5; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    line.append(digits, 6);
}

} // namespace

void appendFixed(std::string& line, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const auto exponentBits = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if (negative) line.push_back('-');
    if (exponentBits == 0x7ff) {
        line += mantissa == 0 ? "inf" : "nan";
        return;
    }
    // value = mantissa * 2^exponent exactly.
    int exponent;
    if (exponentBits == 0) {
        exponent = -1074;
    } else {
        mantissa |= std::uint64_t{1} << 52;
        exponent = exponentBits - 1075;
    }
    if (exponent >= 0) {
        if (exponent <= 74) {
            // mantissa << exponent stays below 2^127.
            appendDigits(line, static_cast<u128>(mantissa) << exponent);
        } else {
            appendLargeInteger(line, mantissa, exponent);
        }
        line += ".000000";
        return;
    }
    const int shift = -exponent;
    // mantissa * 10^6 < 2^73: at a shift of 74 or more the value is below half a millionth.
    if (shift >= 74) {
        line += "0.000000";
        return;
    }
    const u128 scaled = static_cast<u128>(mantissa) * million;
    u128 millionths = scaled >> shift;
    const u128 remainder = scaled - (millionths << shift);
    const u128 half = static_cast<u128>(1) << (shift - 1);
    if (remainder > half || (remainder == half && (millionths & 1) != 0)) ++millionths;
    appendMillionths(line, millionths);
}

std::string fixedText(double value) {
    std::string text;
    appendFixed(text, value);
    return text;
}

} // namespace koML
