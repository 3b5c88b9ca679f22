#pragma once

#include "core/DataType.h"
#include "core/JsonFwd.h"

#include <variant>

namespace koML {

// One value of any data type: the alternative index always equals the data type id, and index 0
// (std::monostate) is the empty value, the result of every conversion that cannot produce a value
// of the requested type. Plain data, copied by value. It is only ever read as its own alternative
// (std::get raises std::bad_variant_access otherwise).
using DataValue = std::variant<std::monostate, bool, unsigned char, unsigned short, unsigned int,
                               unsigned long long, signed char, short, int, long long, float, double>;

inline bool isEmptyValue(const DataValue& value) { return value.index() == 0; }

// The value of type `id` that a JSON value holds, or the empty value:
//  - "bool": an integer literal >= 0 (true when not 0), or the literal true / false;
//  - unsigned and signed integer types: an integer literal within the type's range (a number out
//    of range, such as 300 for "u8", -5 for "u32" or 200 for "i8", gives the empty value);
//  - "f32": a floating literal within +-3.4028234e38, rounded to float; "f64": a floating literal;
//  - "void", and every string, array, object or null: the empty value.
// An integer literal never gives a float and a floating literal never gives an integer.
// An id above 11 ends the program with "Unknown basic data type: " + id.
DataValue jsonToDataValue(tDataTypeId id, const rapidjson::Value& json);

} // namespace koML
