#pragma once

#include "core/DataType.h"
#include "core/DataValue.h"
#include "core/SplitCondition.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace koML {

// The domain of a numerical attribute: both bounds are values of the attribute's data type
// (the metadata reader refuses bounds that are not; a numerical entry without bounds keeps
// both empty).
struct tBounds {
    DataValue min;
    DataValue max;
};

// What every attribute offers, without knowing its concrete type. None of the operations changes
// the attribute; all may run on many threads at once (the random ones draw from the calling
// thread's own state). Every operation expects values, thresholds and bounds of the attribute's
// own data type, a value set for a nominal test and a threshold for a numerical one; another
// alternative raises std::bad_variant_access.
class IAttribute {
public:
    virtual ~IAttribute() = default;

    // True sends the value to the second child: numerical, value not below the threshold (so a NaN
    // value or threshold gives true; void always true); nominal, the set's entry at the value's code.
    virtual bool test(const SplitCondition& condition, const DataValue& value) const = 0;
    // A cell text to a value of the attribute's type, or the empty value when it does not parse.
    // The text's characters must be followed by a NUL or end with the view (any view is accepted).
    virtual DataValue parse(std::string_view text) const = 0;
    // Numerical: decimal integers, "0"/"1" for bool, "%f" for float and double, "void" for void.
    // Nominal: the value's name, or "Unknown value: " + code when the code has no name.
    virtual std::string toString(const DataValue& value) const = 0;
    // Numerical: |a - b| / (max - min) in single precision, 0 when the bounds are equal; nominal: 0
    // for equal codes, else 1.
    virtual float distance(const DataValue& a, const DataValue& b) const = 0;
    // A random condition over the domain (threshold within the bounds, or random value set).
    virtual SplitCondition randomSplit() const = 0;
    // A condition from a float vector at `offset` (one float for numerical, one per value for
    // nominal attributes), as the particle-swarm trees build them.
    virtual SplitCondition splitFromFloats(std::span<const float> position, std::size_t offset) const = 0;
    // Appends the search box: one lower and one upper float per float splitFromFloats reads.
    virtual void appendBounds(std::vector<float>& lower, std::vector<float>& upper) const = 0;
};

// The data every attribute holds. Built once by a factory, never changed or copied afterwards.
class Attribute : public IAttribute {
public:
    std::string name;
    tDataTypeId dataType = 0;
    bool ordered = true; // always true for numerical attributes
    // Numerical: the bounds (index 0). Nominal: the number of values (index 1).
    std::variant<tBounds, std::size_t> domain;

    bool isNominal() const { return domain.index() == 1; }
    // The bounds; raises std::bad_variant_access for a nominal attribute.
    const tBounds& bounds() const { return std::get<0>(domain); }
    // The number of values; raises std::bad_variant_access for a numerical attribute.
    std::size_t valueCount() const { return std::get<1>(domain); }

protected:
    Attribute(std::string name, tDataTypeId dataType, bool ordered, std::variant<tBounds, std::size_t> domain)
        : name(std::move(name)), dataType(dataType), ordered(ordered), domain(std::move(domain)) {}
};

// Every attribute of the system is an Attribute; these give its common data through the interface.
inline const Attribute& asAttribute(const IAttribute& attribute) { return static_cast<const Attribute&>(attribute); }
inline const Attribute* asAttribute(const IAttribute* attribute) { return static_cast<const Attribute*>(attribute); }

// A numerical attribute of value type T (void, bool, the eight integer types, float, double).
template <class T>
class NumericalAttribute final : public Attribute {
public:
    NumericalAttribute(std::string name, tBounds bounds);

    bool test(const SplitCondition& condition, const DataValue& value) const override;
    DataValue parse(std::string_view text) const override;
    std::string toString(const DataValue& value) const override;
    float distance(const DataValue& a, const DataValue& b) const override;
    SplitCondition randomSplit() const override;
    SplitCondition splitFromFloats(std::span<const float> position, std::size_t offset) const override;
    void appendBounds(std::vector<float>& lower, std::vector<float>& upper) const override;
};

// A nominal attribute whose values are stored as codes of type T (bool or an unsigned type).
// A value's code is its position in `values`; `valueCodes` maps each distinct name to the position
// of its first occurrence.
template <class T>
class NominalAttribute final : public Attribute {
public:
    NominalAttribute(std::string name, std::vector<std::string> values, bool ordered);

    bool test(const SplitCondition& condition, const DataValue& value) const override;
    DataValue parse(std::string_view text) const override;
    std::string toString(const DataValue& value) const override;
    float distance(const DataValue& a, const DataValue& b) const override;
    SplitCondition randomSplit() const override;
    SplitCondition splitFromFloats(std::span<const float> position, std::size_t offset) const override;
    void appendBounds(std::vector<float>& lower, std::vector<float>& upper) const override;

    std::vector<std::string> values;
    std::map<std::string, T, std::less<>> valueCodes;
};

extern template class NumericalAttribute<void>;
extern template class NumericalAttribute<bool>;
extern template class NumericalAttribute<unsigned char>;
extern template class NumericalAttribute<unsigned short>;
extern template class NumericalAttribute<unsigned int>;
extern template class NumericalAttribute<unsigned long long>;
extern template class NumericalAttribute<signed char>;
extern template class NumericalAttribute<short>;
extern template class NumericalAttribute<int>;
extern template class NumericalAttribute<long long>;
extern template class NumericalAttribute<float>;
extern template class NumericalAttribute<double>;
extern template class NominalAttribute<bool>;
extern template class NominalAttribute<unsigned char>;
extern template class NominalAttribute<unsigned short>;
extern template class NominalAttribute<unsigned int>;
extern template class NominalAttribute<unsigned long long>;

// Ends the program with "Value code " + code + " is beyond the value set of a split (" + size +
// " values).": a nominal test met a code that its value set does not hold.
[[noreturn]] void codeBeyondSet(unsigned long long code, std::size_t size);

// Factory tables indexed by data type id.
// makeNumericalAttribute[id](name, bounds): a NumericalAttribute of that type (every id, "void"
// included), bounds stored unchanged.
using tNumericalAttributeFactory = std::unique_ptr<IAttribute> (*)(std::string name, tBounds bounds);
extern const std::array<tNumericalAttributeFactory, dataTypeCount> makeNumericalAttribute;

// makeNominalAttribute[id](name, values, ordered): a NominalAttribute for ids 1 to 5. The entries
// of "void", the signed and the float types end the program with
// "Cannot make an nominal attribute of signed data-type: " + name. More values than the code type
// can number (more than 2 for "bool", 256 for "u8", 65536 for "u16", 2^32 for "u32") end it with
// "Too many values for the data type of nominal attribute: " + name.
using tNominalAttributeFactory = std::unique_ptr<IAttribute> (*)(std::string name, std::vector<std::string> values,
                                                                 bool ordered);
extern const std::array<tNominalAttributeFactory, dataTypeCount> makeNominalAttribute;

} // namespace koML
