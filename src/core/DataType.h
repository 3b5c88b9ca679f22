#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace koML {

// A data type is identified by its id, 0 "void" to 11 "f64". Every per-type dispatch table has
// these twelve entries in this order.
using tDataTypeId = std::uint8_t;

inline constexpr tDataTypeId dataTypeVoid = 0;
inline constexpr tDataTypeId dataTypeBool = 1;
inline constexpr tDataTypeId dataTypeU8 = 2;
inline constexpr tDataTypeId dataTypeU16 = 3;
inline constexpr tDataTypeId dataTypeU32 = 4;
inline constexpr tDataTypeId dataTypeU64 = 5;
inline constexpr tDataTypeId dataTypeI8 = 6;
inline constexpr tDataTypeId dataTypeI16 = 7;
inline constexpr tDataTypeId dataTypeI32 = 8;
inline constexpr tDataTypeId dataTypeI64 = 9;
inline constexpr tDataTypeId dataTypeF32 = 10;
inline constexpr tDataTypeId dataTypeF64 = 11;
inline constexpr std::size_t dataTypeCount = 12;

inline constexpr std::array<std::string_view, dataTypeCount> dataTypeNames{
    "void", "bool", "u8", "u16", "u32", "u64", "i8", "i16", "i32", "i64", "f32", "f64"};

// The id of a data type name (exact, case-sensitive). Any other text ends the program with
// "Unknown DataColumn type.".
tDataTypeId parseDataType(const std::string& name);
// The same lookup without ending the program.
std::optional<tDataTypeId> findDataType(std::string_view name);
// The name of a data type id; an id above 11 ends the program with "Unknown basic data type: " + id.
std::string_view dataTypeName(tDataTypeId id);
// Ends the program with "Unknown basic data type: " + the id in decimal.
[[noreturn]] void unknownBasicDataType(unsigned id);

// The value type of each id (void for id 0), and the id of each value type.
template <tDataTypeId Id>
struct tDataTypeOf;
template <> struct tDataTypeOf<0> { using type = void; };
template <> struct tDataTypeOf<1> { using type = bool; };
template <> struct tDataTypeOf<2> { using type = unsigned char; };
template <> struct tDataTypeOf<3> { using type = unsigned short; };
template <> struct tDataTypeOf<4> { using type = unsigned int; };
template <> struct tDataTypeOf<5> { using type = unsigned long long; };
template <> struct tDataTypeOf<6> { using type = signed char; };
template <> struct tDataTypeOf<7> { using type = short; };
template <> struct tDataTypeOf<8> { using type = int; };
template <> struct tDataTypeOf<9> { using type = long long; };
template <> struct tDataTypeOf<10> { using type = float; };
template <> struct tDataTypeOf<11> { using type = double; };
template <tDataTypeId Id>
using tDataType = typename tDataTypeOf<Id>::type;

template <class V>
inline constexpr tDataTypeId dataTypeIdOf = [] {
    if constexpr (std::is_void_v<V>) return tDataTypeId{0};
    else if constexpr (std::is_same_v<V, bool>) return tDataTypeId{1};
    else if constexpr (std::is_same_v<V, unsigned char>) return tDataTypeId{2};
    else if constexpr (std::is_same_v<V, unsigned short>) return tDataTypeId{3};
    else if constexpr (std::is_same_v<V, unsigned int>) return tDataTypeId{4};
    else if constexpr (std::is_same_v<V, unsigned long long>) return tDataTypeId{5};
    else if constexpr (std::is_same_v<V, signed char>) return tDataTypeId{6};
    else if constexpr (std::is_same_v<V, short>) return tDataTypeId{7};
    else if constexpr (std::is_same_v<V, int>) return tDataTypeId{8};
    else if constexpr (std::is_same_v<V, long long>) return tDataTypeId{9};
    else if constexpr (std::is_same_v<V, float>) return tDataTypeId{10};
    else if constexpr (std::is_same_v<V, double>) return tDataTypeId{11};
    else static_assert(!sizeof(V*), "not a data type");
}();

// Builds a dispatch table of twelve entries: entry i is make(std::type_identity<V_i>{}) with V_i
// the value type of id i (void for 0). Example:
//   static constexpr auto table = makeDataTypeTable([](auto type) -> Fn* { ... });
template <class Make>
constexpr auto makeDataTypeTable(Make make) {
    using Entry = decltype(make(std::type_identity<void>{}));
    return std::array<Entry, dataTypeCount>{
        make(std::type_identity<void>{}),          make(std::type_identity<bool>{}),
        make(std::type_identity<unsigned char>{}), make(std::type_identity<unsigned short>{}),
        make(std::type_identity<unsigned int>{}),  make(std::type_identity<unsigned long long>{}),
        make(std::type_identity<signed char>{}),   make(std::type_identity<short>{}),
        make(std::type_identity<int>{}),           make(std::type_identity<long long>{}),
        make(std::type_identity<float>{}),         make(std::type_identity<double>{})};
}

// Calls f(std::type_identity<V>{}) for the value type V of `id` and returns its result (every
// instance must return the same type). An id above 11 ends the program with
// "Unknown basic data type: " + id.
template <class F>
decltype(auto) visitDataType(tDataTypeId id, F&& f) {
    switch (id) {
    case 0: return f(std::type_identity<void>{});
    case 1: return f(std::type_identity<bool>{});
    case 2: return f(std::type_identity<unsigned char>{});
    case 3: return f(std::type_identity<unsigned short>{});
    case 4: return f(std::type_identity<unsigned int>{});
    case 5: return f(std::type_identity<unsigned long long>{});
    case 6: return f(std::type_identity<signed char>{});
    case 7: return f(std::type_identity<short>{});
    case 8: return f(std::type_identity<int>{});
    case 9: return f(std::type_identity<long long>{});
    case 10: return f(std::type_identity<float>{});
    case 11: return f(std::type_identity<double>{});
    default: unknownBasicDataType(id);
    }
}

// Label types of classification code: bool, unsigned char, unsigned short, unsigned int and
// unsigned long long (data type ids 1 to 5). Tables over the label type have five entries.
template <class T>
concept LabelType = std::is_same_v<T, bool> || std::is_same_v<T, unsigned char> ||
                    std::is_same_v<T, unsigned short> || std::is_same_v<T, unsigned int> ||
                    std::is_same_v<T, unsigned long long>;
inline constexpr std::size_t labelTypeCount = 5;
// Position of a label type in a five-entry table (its data type id minus 1).
template <LabelType T>
inline constexpr std::size_t labelTypeIndex = dataTypeIdOf<T> - 1;

} // namespace koML
