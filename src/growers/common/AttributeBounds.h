#pragma once

#include "core/Attribute.h"
#include "core/Terminal.h"

#include <utility>
#include <variant>

namespace koML {

// The bounds {min, max} of an ordered attribute as values of D. Bounds that are not values of D (a
// bound written as a JSON integer is read as the empty value) or an attribute without bounds end the
// program with "Bound does not fit the data type of attribute: " + the attribute's name.
template <class D>
std::pair<D, D> attributeBounds(const Attribute& attribute) {
    const tBounds* bounds = std::get_if<0>(&attribute.domain);
    const D* min = bounds ? std::get_if<D>(&bounds->min) : nullptr;
    const D* max = bounds ? std::get_if<D>(&bounds->max) : nullptr;
    if (!min || !max)
        koTerminal::exitProgram("Bound does not fit the data type of attribute: " +
                                koTerminal::escapeControl(attribute.name));
    return {*min, *max};
}

} // namespace koML
