#pragma once

#include "core/Attribute.h"
#include "core/DataType.h"
#include "core/Instances.h"

#include <array>
#include <type_traits>

namespace koML {

// The split searches of one tree type, by the data type id of a feature's attribute (0 "void" ..
// 11 "f64"). A tree type names its searches in a policy S with
//   using Fn = <function pointer type of one search>;
//   template <class D> static <result> ordered(<input>);    the search of an ordered attribute
//   template <class D> static <result> unordered(<input>);  the search of a nominal value code
//   static <result> none(<input>);                          no candidate
// and builds its tables once from it, so every tree type dispatches by the same rule:
//  - ordered attributes reach S::ordered<D> for every data type but "void";
//  - unordered attributes reach S::unordered<D> for the value-code types "bool" .. "u64" (the label
//    types), and no candidate for every other id.
template <class S>
using tSearchTable = std::array<typename S::Fn, dataTypeCount>;

template <class S>
constexpr tSearchTable<S> orderedSearchTable() {
    return makeDataTypeTable([](auto type) -> typename S::Fn {
        using D = typename decltype(type)::type;
        if constexpr (std::is_void_v<D>) return &S::none;
        else return &S::template ordered<D>;
    });
}

template <class S>
constexpr tSearchTable<S> unorderedSearchTable() {
    return makeDataTypeTable([](auto type) -> typename S::Fn {
        using D = typename decltype(type)::type;
        if constexpr (LabelType<D>) return &S::template unordered<D>;
        else return &S::none;
    });
}

// The search of one attribute: the ordered table when it is ordered, else the unordered one, at its
// data type id.
template <class Fn>
Fn searchOf(const Attribute& attribute, const std::array<Fn, dataTypeCount>& ordered,
            const std::array<Fn, dataTypeCount>& unordered) {
    return (attribute.ordered ? ordered : unordered)[attribute.dataType];
}

} // namespace koML
