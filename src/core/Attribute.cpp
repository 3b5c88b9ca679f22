/*
 * Turns the text fields of a data file into typed values and back, and gives the learners what
 * each feature needs: a split test, a distance, a random split and the conversion between a split
 * and a vector of floats. Numerical attributes split on a threshold and scale distances by their
 * bounds. Nominal attributes map each name to a code and split on a set of codes. appendBounds and
 * splitFromFloats share one layout: a numerical attribute takes one coordinate and a nominal
 * attribute takes one per value, starting at the given offset. The two factory tables choose the
 * template instance for each data type.
 */
#include "core/Attribute.h"

#include "core/DrawRange.h"
#include "core/FixedFormat.h"
#include "core/Random.h"
#include "core/Terminal.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

namespace koML {

namespace {

// These six characters are the white space of the C locale, which strtoull also skips.
bool isCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Reads a base-10 integer the way strtoull accepts it (leading white space, optional sign,
// at least one digit, nothing after) and refuses numbers outside T's range instead of wrapping.
template <class T>
DataValue parseInteger(std::string_view text) {
    // Only leading white space is skipped. A space after the digits fails the check that every
    // character was used.
    std::size_t i = 0;
    while (i < text.size() && isCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t firstDigit = i;
    std::uint64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        // The check comes before the multiplication, so the 64-bit magnitude never wraps: a
        // twenty-one-digit number is refused here. The type's own range is checked after the loop.
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return {};
        magnitude = magnitude * 10 + digit;
    }
    if (i == firstDigit || i != text.size()) return {};
    if constexpr (std::is_unsigned_v<T>) {
        // "-0" is accepted as 0 for unsigned types, while any other negative number is refused.
        if (negative && magnitude != 0) return {};
        if (magnitude > std::numeric_limits<T>::max()) return {};
        return DataValue{static_cast<T>(magnitude)};
    } else {
        using U = std::make_unsigned_t<T>;
        const auto largest = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
        if (!negative) {
            if (magnitude > largest) return {};
            return DataValue{static_cast<T>(magnitude)};
        }
        // The most negative value is one larger in magnitude than the maximum. For signed char,
        // "-128" gives a magnitude of 128, which is at most 127 + 1. Negating it as unsigned char
        // gives 128, which converts to -128.
        if (magnitude > largest + 1) return {};
        return DataValue{static_cast<T>(static_cast<U>(0 - static_cast<U>(magnitude)))};
    }
}

// strtod over the text, which must be consumed whole; positive infinity (an overflow or the
// word inf) is refused, negative infinity and NaN are accepted.
template <class T>
DataValue parseFloating(std::string_view text) {
    if (text.empty()) return {};
    // Plain decimal numbers, the bulk of every data file, go through from_chars: it rounds to the
    // nearest double exactly as strtod does, many times faster. Everything else (white space, a
    // plus sign, hexadecimal, words, numbers beyond the double range) is left to strtod.
    if ((text[0] >= '0' && text[0] <= '9') || text[0] == '-' || text[0] == '.') {
        double number = 0.0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error == std::errc() && end == text.data() + text.size() && std::isfinite(number))
            return DataValue{static_cast<T>(number)};
    }
    // strtod needs a terminated string. Text shorter than 128 characters is copied to the stack;
    // longer text goes into a std::string.
    char small[128];
    std::string large;
    const char* begin;
    if (text.size() < sizeof(small)) {
        std::memcpy(small, text.data(), text.size());
        small[text.size()] = '\0';
        begin = small;
    } else {
        large.assign(text);
        begin = large.c_str();
    }
    char* end = nullptr;
    const double number = std::strtod(begin, &end);
    // Any character left unread, including trailing white space, refuses the field. Leading white
    // space is allowed, because strtod skips it.
    if (end == begin || static_cast<std::size_t>(end - begin) != text.size()) return {};
    if (number == std::numeric_limits<double>::infinity()) return {};
    return DataValue{static_cast<T>(number)};
}

// Truncation toward zero, clamped to T's range (NaN gives 0), so no float reaches an integer
// conversion outside the type.
template <class T>
T clampToInteger(float value) {
    // NaN has no integer to truncate to, so it gives 0.
    if (std::isnan(value)) return T{0};
    const auto low = static_cast<long double>(std::numeric_limits<T>::min());
    const auto high = static_cast<long double>(std::numeric_limits<T>::max());
    const long double truncated = std::trunc(static_cast<long double>(value));
    // The comparison is done in long double, so a float beyond T's range, such as 1e20 for int,
    // gives T's maximum instead of an undefined conversion.
    if (truncated <= low) return std::numeric_limits<T>::min();
    if (truncated >= high) return std::numeric_limits<T>::max();
    return static_cast<T>(truncated);
}

// max - min in T's own arithmetic after the usual promotions. For int and long long the difference
// of ordered bounds is taken in the unsigned counterpart: the same value where it fits T, and the
// true, positive range where bounds far apart would overflow T (a distance is never negative).
template <class T>
auto boundsRange(T min, T max) {
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, long long>) {
        using U = std::make_unsigned_t<T>;
        // For int bounds of -2000000000 and 2000000000, the unsigned difference is 4000000000,
        // which overflows int. Reversed bounds give the same distance, negated.
        return min <= max ? static_cast<float>(static_cast<U>(max) - static_cast<U>(min))
                          : -static_cast<float>(static_cast<U>(min) - static_cast<U>(max));
    } else {
        return max - min;
    }
}

// A bound of the search box as a float: a double beyond the float range becomes the largest float
// of its sign instead of an undefined conversion; every other type converts to the nearest float.
template <class T>
float boundAsFloat(T value) {
    if constexpr (std::is_same_v<T, double>) {
        constexpr double largest = std::numeric_limits<float>::max();
        // A double bound of 1e300 becomes the largest float, and -1e300 the smallest, so the
        // search box keeps finite edges.
        if (value > largest) return std::numeric_limits<float>::max();
        if (value < -largest) return -std::numeric_limits<float>::max();
    }
    return static_cast<float>(value);
}

std::vector<bool> randomValueSet(std::size_t count) {
    std::vector<bool> set(count);
    // Each value goes into the set independently, whenever one randomFloat draw falls below 0.5.
    for (std::size_t i = 0; i < count; ++i) set[i] = randomFloat() < 0.5f;
    return set;
}


} // namespace

// ---------------------------------------------------------------------------- numerical

template <class T>
NumericalAttribute<T>::NumericalAttribute(std::string name, tBounds bounds)
    : Attribute(std::move(name), dataTypeIdOf<T>, true, std::move(bounds)) {}

template <class T>
bool NumericalAttribute<T>::test(const SplitCondition& condition, const DataValue& value) const {
    if constexpr (std::is_void_v<T>) {
        return true;
    } else {
        const T threshold = std::get<T>(std::get<0>(condition));
        // A value at the threshold or above it passes. Writing the test as !(value < threshold)
        // also sends a NaN value to the passing side.
        return !(std::get<T>(value) < threshold);
    }
}

template <class T>
DataValue NumericalAttribute<T>::parse(std::string_view text) const {
    if constexpr (std::is_void_v<T>) {
        return {};
    } else if constexpr (std::is_same_v<T, bool>) {
        // Only "1", "true" and "True" read as true. Every other text, the empty one included,
        // reads as false and is never refused.
        return DataValue{text == "1" || text == "true" || text == "True"};
    } else if constexpr (std::is_floating_point_v<T>) {
        return parseFloating<T>(text);
    } else {
        return parseInteger<T>(text);
    }
}

template <class T>
std::string NumericalAttribute<T>::toString(const DataValue& value) const {
    if constexpr (std::is_void_v<T>) {
        return "void";
    } else if constexpr (std::is_same_v<T, bool>) {
        return std::get<bool>(value) ? "1" : "0";
    } else if constexpr (std::is_floating_point_v<T>) {
        // Floating values are written with fixedText, as double.
        return fixedText(static_cast<double>(std::get<T>(value)));
    } else {
        const T v = std::get<T>(value);
        // Integers are widened before to_string, so that char types print as numbers rather than
        // as characters.
        if constexpr (std::is_signed_v<T>) return std::to_string(static_cast<long long>(v));
        else return std::to_string(static_cast<unsigned long long>(v));
    }
}

template <class T>
float NumericalAttribute<T>::distance(const DataValue& a, const DataValue& b) const {
    if constexpr (std::is_void_v<T>) {
        return 0.0f;
    } else {
        const tBounds& range = bounds();
        // The distance is the absolute difference divided by the width of the bounds: with int
        // bounds of -10 and 10, the values 5 and -5 are 10 / 20 = 0.5 apart.
        const float span = static_cast<float>(boundsRange(std::get<T>(range.min), std::get<T>(range.max)));
        const float difference = static_cast<float>(std::get<T>(a)) - static_cast<float>(std::get<T>(b));
        // Equal bounds give the feature no scale: it adds nothing, rather than 0 / 0.
        if (span == 0.0f) return 0.0f;
        return std::fabs(difference) / span;
    }
}

template <class T>
SplitCondition NumericalAttribute<T>::randomSplit() const {
    if constexpr (std::is_void_v<T>) {
        return makeThresholdCondition(DataValue{0.0f});
    } else if constexpr (std::is_same_v<T, bool>) {
        return makeThresholdCondition(DataValue{});
    } else if constexpr (std::is_floating_point_v<T>) {
        const T min = std::get<T>(bounds().min);
        const T max = std::get<T>(bounds().max);
        T u;
        if constexpr (std::is_same_v<T, float>) u = uniformFloat(randomEngine());
        else u = uniformDouble(randomEngine());
        // max + u * (min - max), by halves where min - max would overflow.
        return makeThresholdCondition(DataValue{pointBetween(max, min, u)});
    } else {
        const T min = std::get<T>(bounds().min);
        const T max = std::get<T>(bounds().max);
        // Modular 64-bit arithmetic covers signed and unsigned types alike.
        const auto low = static_cast<std::uint64_t>(min);
        // Wrapping arithmetic makes max - min come out right for signed types too. For int bounds
        // of -3 and 5, low is 2^64 - 3, max - low wraps to 8, and low + offset converts back to -3
        // + offset.
        const std::uint64_t offset = randomInt(0, static_cast<std::uint64_t>(max) - low);
        return makeThresholdCondition(DataValue{static_cast<T>(low + offset)});
    }
}

template <class T>
SplitCondition NumericalAttribute<T>::splitFromFloats(std::span<const float> position, std::size_t offset) const {
    if constexpr (std::is_void_v<T>) {
        return makeThresholdCondition(DataValue{0.0f});
    } else {
        // Each numerical attribute reads one coordinate, at offset, matching the one pair of
        // bounds that appendBounds adds for it.
        const float p = position[offset];
        // A bool threshold is true for any non-zero position except NaN. An integer threshold is
        // truncated and clamped to the type's range.
        if constexpr (std::is_same_v<T, bool>) return makeThresholdCondition(DataValue{p != 0.0f && !std::isnan(p)});
        else if constexpr (std::is_floating_point_v<T>) return makeThresholdCondition(DataValue{static_cast<T>(p)});
        else return makeThresholdCondition(DataValue{clampToInteger<T>(p)});
    }
}

template <class T>
void NumericalAttribute<T>::appendBounds(std::vector<float>& lower, std::vector<float>& upper) const {
    if constexpr (std::is_void_v<T>) {
        // A void attribute still takes one coordinate, with zero width, so that the offsets of the
        // attributes after it match the layout splitFromFloats reads.
        lower.push_back(0.0f);
        upper.push_back(0.0f);
    } else {
        lower.push_back(boundAsFloat(std::get<T>(bounds().min)));
        upper.push_back(boundAsFloat(std::get<T>(bounds().max)));
    }
}

// ---------------------------------------------------------------------------- nominal

template <class T>
NominalAttribute<T>::NominalAttribute(std::string name, std::vector<std::string> names, bool ordered)
    : Attribute(std::move(name), dataTypeIdOf<T>, ordered, std::size_t{names.size()}), values(std::move(names)) {
    // Codes follow the order of the names. For bool, the first name gets false and every later
    // name gets true.
    for (std::size_t i = 0; i < values.size(); ++i) {
        T code;
        if constexpr (std::is_same_v<T, bool>) code = i != 0;
        else code = static_cast<T>(i);
        // The second of two equal names keeps no code, so parsing never gives it.
        valueCodes.emplace(values[i], code); // a name already present keeps its first code
    }
}

void codeBeyondSet(unsigned long long code, std::size_t size) {
    koTerminal::exitProgram("Value code " + std::to_string(code) + " is beyond the value set of a split (" +
                            std::to_string(size) + " values).");
}

template <class T>
bool NominalAttribute<T>::test(const SplitCondition& condition, const DataValue& value) const {
    const std::vector<bool>& set = *std::get<1>(condition);
    const auto code = static_cast<unsigned long long>(std::get<T>(value));
    // A code outside the split's value set ends the program with the code and the size of the set.
    if (code >= set.size()) codeBeyondSet(code, set.size());
    return set[code];
}

template <class T>
DataValue NominalAttribute<T>::parse(std::string_view text) const {
    auto found = valueCodes.find(text);
    // An unknown name gives an empty value rather than ending the program.
    if (found == valueCodes.end()) return {};
    return DataValue{found->second};
}

template <class T>
std::string NominalAttribute<T>::toString(const DataValue& value) const {
    const auto code = static_cast<unsigned long long>(std::get<T>(value));
    if (code < values.size()) return values[code];
    // A code outside the name list is written as "Unknown value: " followed by the number.
    return "Unknown value: " + std::to_string(code);
}

template <class T>
float NominalAttribute<T>::distance(const DataValue& a, const DataValue& b) const {
    // Nominal values have no order here: equal codes are 0 apart and any two different codes are 1
    // apart.
    return std::get<T>(a) == std::get<T>(b) ? 0.0f : 1.0f;
}

template <class T>
SplitCondition NominalAttribute<T>::randomSplit() const {
    return makeValueSetCondition(randomValueSet(valueCount()));
}

template <class T>
SplitCondition NominalAttribute<T>::splitFromFloats(std::span<const float> position, std::size_t offset) const {
    const std::size_t count = valueCount();
    std::vector<bool> set(count);
    // Value i reads coordinate offset + i and is in the set when its coordinate is greater than a
    // fresh randomFloat draw. A higher coordinate makes membership more likely, and NaN always
    // puts the value in the set.
    for (std::size_t i = 0; i < count; ++i) {
        const float u = randomFloat();
        const float p = position[offset + i];
        set[i] = std::isnan(p) || p > u;
    }
    return makeValueSetCondition(std::move(set));
}

template <class T>
void NominalAttribute<T>::appendBounds(std::vector<float>& lower, std::vector<float>& upper) const {
    // One [0, 1] coordinate per value, matching the coordinates that splitFromFloats reads for
    // this attribute.
    for (std::size_t i = 0; i < valueCount(); ++i) {
        lower.push_back(0.0f);
        upper.push_back(1.0f);
    }
}

// These explicit instantiations are the only types the factory tables below can reach. Signed,
// floating and void types have no nominal instance.
template class NumericalAttribute<void>;
template class NumericalAttribute<bool>;
template class NumericalAttribute<unsigned char>;
template class NumericalAttribute<unsigned short>;
template class NumericalAttribute<unsigned int>;
template class NumericalAttribute<unsigned long long>;
template class NumericalAttribute<signed char>;
template class NumericalAttribute<short>;
template class NumericalAttribute<int>;
template class NumericalAttribute<long long>;
template class NumericalAttribute<float>;
template class NumericalAttribute<double>;
template class NominalAttribute<bool>;
template class NominalAttribute<unsigned char>;
template class NominalAttribute<unsigned short>;
template class NominalAttribute<unsigned int>;
template class NominalAttribute<unsigned long long>;

// ---------------------------------------------------------------------------- factories

namespace {

template <class T>
std::unique_ptr<IAttribute> makeNumerical(std::string name, tBounds bounds) {
    return std::make_unique<NumericalAttribute<T>>(std::move(name), std::move(bounds));
}

// The number of distinct codes of a code type (0: no limit that a vector could reach).
template <class T>
constexpr unsigned long long codeCapacity() {
    // unsigned char allows 2^8 = 256 codes and unsigned short 65536. unsigned long long returns 0,
    // because 1 << 64 would overflow.
    if constexpr (std::is_same_v<T, bool>) return 2;
    else if constexpr (sizeof(T) < sizeof(unsigned long long)) return 1ull << (8 * sizeof(T));
    else return 0;
}

template <class T>
std::unique_ptr<IAttribute> makeNominal(std::string name, std::vector<std::string> values, bool ordered) {
    // Nominal codes are unsigned indexes into the names, so a signed, floating or void data type
    // ends the program by name.
    if constexpr (std::is_void_v<T> || std::is_signed_v<T> || std::is_floating_point_v<T>) {
        koTerminal::exitProgram("Cannot make an nominal attribute of signed data-type: " +
                                koTerminal::escapeControl(name));
    } else {
        constexpr unsigned long long capacity = codeCapacity<T>();
        // 257 names are refused for unsigned char, because code 256 could not be stored.
        if (capacity != 0 && values.size() > capacity)
            koTerminal::exitProgram("Too many values for the data type of nominal attribute: " +
                                    koTerminal::escapeControl(name));
        return std::make_unique<NominalAttribute<T>>(std::move(name), std::move(values), ordered);
    }
}

} // namespace

// Each table has one entry per data type, pointing to the factory instance for that type.
const std::array<tNumericalAttributeFactory, dataTypeCount> makeNumericalAttribute = makeDataTypeTable(
    [](auto type) -> tNumericalAttributeFactory { return &makeNumerical<typename decltype(type)::type>; });

const std::array<tNominalAttributeFactory, dataTypeCount> makeNominalAttribute = makeDataTypeTable(
    [](auto type) -> tNominalAttributeFactory { return &makeNominal<typename decltype(type)::type>; });

} // namespace koML
