#pragma once

#include "core/DataValue.h"

#include <memory>
#include <variant>
#include <vector>

namespace koML {

// The owned value set of a split on a nominal attribute: one entry per value code, entry i true
// meaning code i goes to the second child. Held through a pointer; copying copies the bits (two
// conditions never share a set), moving hands them over. A default-made set holds no vector.
class tValueSet {
public:
    tValueSet() = default;
    explicit tValueSet(std::vector<bool> bits) : bits(std::make_unique<std::vector<bool>>(std::move(bits))) {}
    tValueSet(const tValueSet& other) : bits(other.bits ? std::make_unique<std::vector<bool>>(*other.bits) : nullptr) {}
    tValueSet(tValueSet&&) noexcept = default;
    tValueSet& operator=(const tValueSet& other) {
        if (this != &other) bits = other.bits ? std::make_unique<std::vector<bool>>(*other.bits) : nullptr;
        return *this;
    }
    tValueSet& operator=(tValueSet&&) noexcept = default;

    explicit operator bool() const { return bits != nullptr; }
    std::vector<bool>& operator*() const { return *bits; }
    std::vector<bool>* operator->() const { return bits.get(); }
    std::vector<bool>* get() const { return bits.get(); }

private:
    std::unique_ptr<std::vector<bool>> bits;
};

// The rule of one binary split: alternative 0 a threshold (values at or above it, compared in the
// attribute's data type, and NaN go to the second child), alternative 1 a value set (codes in the
// set go to the second child). A default-made condition is a threshold holding the empty value.
using SplitCondition = std::variant<DataValue, tValueSet>;

inline SplitCondition makeThresholdCondition(DataValue threshold) {
    return SplitCondition{std::in_place_index<0>, threshold};
}
inline SplitCondition makeValueSetCondition(std::vector<bool> set) {
    return SplitCondition{std::in_place_index<1>, tValueSet(std::move(set))};
}

} // namespace koML
