#pragma once

// The values of one input feature that are still possible after a sequence of tree decisions: a
// half-open interval for a numerical feature, a set of value codes for a nominal one. The
// explanations of predict and the rule sets of verify narrow one dichotomy per input feature
// along tree paths, intersect them and print them.

#include "core/Attribute.h"
#include "core/DataType.h"
#include "core/DataValue.h"
#include "core/FeatureTable.h"
#include "core/SplitCondition.h"
#include "core/Instances.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace koML {

// A dichotomy does not know its feature: callers keep one per input feature, in feature-table
// order, and only ever combine dichotomies of the same feature. Owned through std::unique_ptr.
class IDichotomy {
public:
    virtual ~IDichotomy() = default;

    // True when no value is allowed.
    virtual bool isEmpty() const = 0;
    // Whether the value (of the feature's own type; a code for a nominal feature) is allowed.
    virtual bool contains(const DataValue& value) const = 0;
    // Keeps the values on one side of a split on this feature: side true is the split's second
    // child (IAttribute::test true), side false the first.
    virtual void restrict(const SplitCondition& split, bool side) = 0;
    // With flag true, keeps the values both dichotomies allow; `other` must be of the same class,
    // type and size. With flag false nothing changes.
    virtual void intersect(const IDichotomy& other, bool flag) = 0;
    // The text of the dichotomy, named and valued by the feature's attribute.
    virtual std::string toString(const IAttribute& attribute) const = 0;
    // An independent copy that allows exactly the same values.
    virtual std::unique_ptr<IDichotomy> clone() const = 0;
};

// One dichotomy per input feature, in feature-table order. A feature of data type void has no
// dichotomy (a null entry): it allows everything and is never narrowed.
using tDichotomies = std::vector<std::unique_ptr<IDichotomy>>;

// The values v of a numerical feature of type T with lower <= v < upper, compared in T's own
// order. Both bounds hold T's alternative. When the exclusive bound one past the domain's maximum
// does not exist in T (the maximum of an integer type, true for bool, or a float maximum that
// adding 1 does not change), `upper` holds that maximum itself and `upperIncluded` is set: the
// allowed values are then lower <= v <= upper, and the text still shows maximum + 1.
template <class T>
class OrderedDichotomy final : public IDichotomy {
public:
    OrderedDichotomy(DataValue lower, DataValue upper, bool upperIncluded = false)
        : lower(lower), upper(upper), upperIncluded(upperIncluded) {}

    bool isEmpty() const override;
    bool contains(const DataValue& value) const override;
    void restrict(const SplitCondition& split, bool side) override;
    void intersect(const IDichotomy& other, bool flag) override;
    std::string toString(const IAttribute& attribute) const override;
    std::unique_ptr<IDichotomy> clone() const override;

    DataValue lower;
    DataValue upper;
    bool upperIncluded = false;

private:
    // Narrows the exclusive upper bound to t when t lies below it.
    void lowerUpperBound(T t);
};

// The codes 0 .. n-1 of a nominal feature whose flag is set. T is the feature's code type.
template <class T>
class UnorderedDichotomy final : public IDichotomy {
public:
    // Every one of the n codes allowed.
    explicit UnorderedDichotomy(std::size_t n) : allowed(std::make_unique<std::vector<bool>>(n, true)) {}
    explicit UnorderedDichotomy(std::vector<bool> flags)
        : allowed(std::make_unique<std::vector<bool>>(std::move(flags))) {}

    bool isEmpty() const override;
    bool contains(const DataValue& value) const override;
    void restrict(const SplitCondition& split, bool side) override;
    void intersect(const IDichotomy& other, bool flag) override;
    std::string toString(const IAttribute& attribute) const override;
    std::unique_ptr<IDichotomy> clone() const override;

    std::unique_ptr<std::vector<bool>> allowed;
};

// Whole-domain makers, indexed by data type id.
// makeOrderedDichotomy[id](bounds): lower = min, upper = max + 1 in the type (see
// OrderedDichotomy for a maximum without successor); a missing bound stands for the end of the
// type's range. Entry 0 ("void") returns a null pointer.
using tOrderedDichotomyMaker = std::unique_ptr<IDichotomy> (*)(const tBounds& bounds);
extern const std::array<tOrderedDichotomyMaker, dataTypeCount> makeOrderedDichotomy;
// makeUnorderedDichotomy[id](n): n codes, all allowed. The entries of "void", the signed and the
// floating types end the program with "Cannot make an nominal dichotomy of signed data-type.".
using tUnorderedDichotomyMaker = std::unique_ptr<IDichotomy> (*)(std::size_t n);
extern const std::array<tUnorderedDichotomyMaker, dataTypeCount> makeUnorderedDichotomy;

// The whole domain of one input feature: a value set for a nominal attribute (whose splits are
// value sets, also when the attribute is marked ordered), an interval over the bounds otherwise;
// null for data type void.
std::unique_ptr<IDichotomy> makeWholeDomainDichotomy(const IAttribute& attribute);
tDichotomies makeWholeDomainDichotomies(const tFeatureTable& features);

// Copies of every dichotomy of the list (null entries stay null).
tDichotomies cloneDichotomies(const tDichotomies& dichotomies);

TOVAN_EXTERN_CLASS_EACH_VALUE_TYPE(OrderedDichotomy)
TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(UnorderedDichotomy)

} // namespace koML
