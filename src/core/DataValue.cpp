/*
 * Converts a parsed RapidJSON value into a DataValue of a requested data type id. The switch picks
 * the type, and the eight integer types share one range-checking template. Every mismatch of kind
 * or range gives the empty value rather than a clamped or rounded one.
 */
#include "core/DataValue.h"

#include "core/Json.h"
#include "core/Numbers.h"

#include <limits>
#include <type_traits>

namespace koML {

namespace {

// An integer literal within V's range, or the empty value. RapidJSON keeps integer literals that
// fit 64 bits as integers and everything else (fractions, exponents, larger numbers) as doubles.
template <class V>
DataValue integerValue(const rapidjson::Value& json) {
    // A number held as double is refused here, so the literal 3.0 never becomes an integer even
    // though its value is whole.
    if (!json.IsNumber() || json.IsDouble()) return {};
    if constexpr (std::is_unsigned_v<V>) {
        if (!json.IsUint64()) return {}; // negative
        const std::uint64_t number = json.GetUint64();
        // For unsigned char, 300 passes IsUint64 but exceeds 255 and gives the empty value.
        if (number > std::numeric_limits<V>::max()) return {};
        return DataValue{static_cast<V>(number)};
    } else {
        if (!json.IsInt64()) return {}; // above 2^63 - 1
        const std::int64_t number = json.GetInt64();
        // Both bounds are compared in int64, so -5 for signed char passes while -200 falls below
        // -128.
        if (number < std::numeric_limits<V>::min() || number > std::numeric_limits<V>::max()) return {};
        return DataValue{static_cast<V>(number)};
    }
}

} // namespace

DataValue jsonToDataValue(tDataTypeId id, const rapidjson::Value& json) {
    switch (id) {
    case dataTypeVoid: return {};
    case dataTypeBool:
        if (json.IsBool()) return DataValue{json.GetBool()};
        // Any non-negative integer literal counts: 0 gives false and 7 gives true, while -1 is not
        // Uint64 and gives the empty value.
        if (json.IsNumber() && !json.IsDouble() && json.IsUint64()) return DataValue{json.GetUint64() != 0};
        return {};
    case dataTypeU8: return integerValue<unsigned char>(json);
    case dataTypeU16: return integerValue<unsigned short>(json);
    case dataTypeU32: return integerValue<unsigned int>(json);
    case dataTypeU64: return integerValue<unsigned long long>(json);
    case dataTypeI8: return integerValue<signed char>(json);
    case dataTypeI16: return integerValue<short>(json);
    case dataTypeI32: return integerValue<int>(json);
    case dataTypeI64: return integerValue<long long>(json);
    case dataTypeF32: {
        if (!json.IsDouble()) return {};
        const double number = json.GetDouble();
        if (!roundsToFiniteFloat(number)) return {};
        return DataValue{static_cast<float>(number)};
    }
    case dataTypeF64:
        // An integer literal such as 5 is refused even for f64.
        if (!json.IsDouble()) return {};
        return DataValue{json.GetDouble()};
    default: unknownBasicDataType(id);
    }
}

} // namespace koML
