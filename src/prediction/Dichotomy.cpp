/*
 * Implements the two dichotomy kinds and the per-type tables that build whole-domain ones. An
 * ordered dichotomy holds a lower bound and an upper bound that is exclusive unless the type has
 * no successor for its maximum. Split thresholds (restrict) and another dichotomy of the same
 * class (intersect) narrow those bounds. An unordered dichotomy clears flags in its own vector of
 * code flags. makeWholeDomainDichotomy picks a maker by the attribute's data type and nominality,
 * and callers then narrow and print the results.
 */
#include "prediction/Dichotomy.h"

#include "classifiers/Classifier.h"
#include "core/Terminal.h"
#include "core/Instances.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace koML {

namespace {

// " ≤ ", " ∈ {" and " ∉ {" in UTF-8.
constexpr const char* lessOrEqual = " \xE2\x89\xA4 ";
constexpr const char* elementOf = " \xE2\x88\x88 {";
constexpr const char* notElementOf = " \xE2\x88\x89 {";

template <class T>
DataValue valueOf(T value) {
    return DataValue(std::in_place_type<T>, value);
}

// The decimal text of a number plus one ("255" gives "256", "-1e30" as printed by "%f" gives the
// text one above it). Only the integer part changes; texts that are not decimal numbers ("inf")
// come back unchanged. Used for an upper bound that has no successor in its type, whose integer
// part is never zero.
std::string addOneToDecimalText(std::string text) {
    const bool negative = !text.empty() && text.front() == '-';
    const std::size_t begin = negative ? 1 : 0;
    // find returns npos when there is no point, so min clamps the end of the integer part to the
    // text's size.
    const std::size_t end = std::min(text.find('.'), text.size());
    // An empty integer part (an empty text, a lone "-", ".5") has nothing to increment.
    if (end == begin) return text;
    for (std::size_t i = begin; i < end; ++i)
        if (text[i] < '0' || text[i] > '9') return text;
    std::size_t i = end;
    if (!negative) {
        while (i > begin && text[i - 1] == '9') text[--i] = '0';
        if (i == begin) text.insert(begin, 1, '1');
        else ++text[i - 1];
    } else {
        while (i > begin && text[i - 1] == '0') text[--i] = '9';
        if (i > begin) --text[i - 1];
        // A leading zero left by the borrow goes ("-10" + 1 is "-9").
        if (end - begin > 1 && text[begin] == '0') text.erase(begin, 1);
    }
    return text;
}

template <class T>
const OrderedDichotomy<T>& sameOrdered(const IDichotomy& other) {
    // The cast fails, and the call throws, when `other` is an unordered dichotomy or an ordered
    // one of another T.
    const auto* ordered = dynamic_cast<const OrderedDichotomy<T>*>(&other);
    if (ordered == nullptr) throw std::invalid_argument("Only dichotomies of one kind and type can be intersected.");
    return *ordered;
}

template <class T>
const UnorderedDichotomy<T>& sameUnordered(const IDichotomy& other) {
    const auto* unordered = dynamic_cast<const UnorderedDichotomy<T>*>(&other);
    if (unordered == nullptr) throw std::invalid_argument("Only dichotomies of one kind and type can be intersected.");
    return *unordered;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Ordered dichotomies.

template <class T>
bool OrderedDichotomy<T>::isEmpty() const {
    const T low = std::get<T>(lower);
    const T high = std::get<T>(upper);
    // Written as negations so that a NaN bound makes the dichotomy empty. With lower 5 and upper
    // 5, an exclusive upper gives empty, an inclusive one allows just 5.
    return upperIncluded ? !(low <= high) : !(low < high);
}

template <class T>
bool OrderedDichotomy<T>::contains(const DataValue& value) const {
    // The value must hold T's alternative; std::get throws std::bad_variant_access otherwise.
    const T v = std::get<T>(value);
    const T high = std::get<T>(upper);
    return std::get<T>(lower) <= v && (upperIncluded ? v <= high : v < high);
}

template <class T>
void OrderedDichotomy<T>::lowerUpperBound(T t) {
    const T high = std::get<T>(upper);
    // With an inclusive upper, t equal to it still narrows: an inclusive 255 and t = 255 become an
    // exclusive 255, so 255 itself is dropped.
    if (upperIncluded ? t <= high : t < high) {
        upper = valueOf(t);
        upperIncluded = false;
    }
}

template <class T>
void OrderedDichotomy<T>::restrict(const SplitCondition& split, bool side) {
    // For an ordered feature the split's first alternative holds the threshold, of type T.
    const T t = std::get<T>(std::get<0>(split));
    if constexpr (std::is_floating_point_v<T>) {
        // A NaN threshold sends every value to the second child: the first child's side is empty.
        if (std::isnan(t)) {
            if (!side) {
                // Setting upper to lower with an exclusive bound makes isEmpty true; the second
                // child's side keeps everything.
                upper = lower;
                upperIncluded = false;
            }
            return;
        }
    }
    // Side true raises the lower bound to t and side false lowers the exclusive upper bound to t.
    // From [0, 100) with t = 40, the result is [40, 100) or [0, 40).
    if (side) {
        if (t > std::get<T>(lower)) lower = valueOf(t);
    } else {
        lowerUpperBound(t);
    }
}

template <class T>
void OrderedDichotomy<T>::intersect(const IDichotomy& other, bool flag) {
    if (!flag) return;
    const OrderedDichotomy<T>& that = sameOrdered<T>(other);
    // The tighter of the two bounds wins on each end. An exclusive upper of `that` goes through
    // lowerUpperBound, so at equal values the exclusive form wins. An inclusive one replaces ours
    // only when strictly lower.
    if (std::get<T>(that.lower) > std::get<T>(lower)) lower = that.lower;
    if (!that.upperIncluded) {
        lowerUpperBound(std::get<T>(that.upper));
    } else if (std::get<T>(that.upper) < std::get<T>(upper)) {
        upper = that.upper;
        upperIncluded = true;
    }
}

template <class T>
std::string OrderedDichotomy<T>::toString(const IAttribute& attribute) const {
    std::string upperText = attribute.toString(upper);
    // The text always shows an exclusive upper bound: a uint8 domain stored as an inclusive 255
    // prints its upper bound as 256.
    if (upperIncluded) upperText = addOneToDecimalText(std::move(upperText));
    return attribute.toString(lower) + lessOrEqual + asAttribute(attribute).name + " < " + upperText;
}

template <class T>
std::unique_ptr<IDichotomy> OrderedDichotomy<T>::clone() const {
    // The new object holds its own copies of both bounds and the flag.
    return std::make_unique<OrderedDichotomy<T>>(lower, upper, upperIncluded);
}

// ---------------------------------------------------------------------------------------------
// Unordered dichotomies.

template <class T>
bool UnorderedDichotomy<T>::isEmpty() const {
    // Zero codes also count as empty.
    return std::find(allowed->begin(), allowed->end(), true) == allowed->end();
}

template <class T>
bool UnorderedDichotomy<T>::contains(const DataValue& value) const {
    const auto code = static_cast<unsigned long long>(std::get<T>(value));
    // Codes at or past the vector's size are not allowed.
    return code < allowed->size() && (*allowed)[code];
}

template <class T>
void UnorderedDichotomy<T>::restrict(const SplitCondition& split, bool side) {
    // A null set holds no code. Side true then clears every flag, while side false keeps them all.
    const std::vector<bool>* set = std::get<1>(split).get();
    std::vector<bool>& flags = *allowed;
    for (std::size_t code = 0; code < flags.size(); ++code) {
        // Codes beyond a short set are not in it.
        const bool inSet = set != nullptr && code < set->size() && (*set)[code];
        // Example: four codes all allowed, a set of three flags (1, 0, 1), side true: codes 0 and
        // 2 stay, code 1 is cleared, and code 3 is cleared as being beyond the set.
        if (inSet != side) flags[code] = false;
    }
}

template <class T>
void UnorderedDichotomy<T>::intersect(const IDichotomy& other, bool flag) {
    if (!flag) return;
    const std::vector<bool>& those = *sameUnordered<T>(other).allowed;
    std::vector<bool>& flags = *allowed;
    for (std::size_t code = 0; code < flags.size(); ++code)
        if (code >= those.size() || !those[code]) flags[code] = false;
}

template <class T>
std::string UnorderedDichotomy<T>::toString(const IAttribute& attribute) const {
    const std::vector<bool>& flags = *allowed;
    const std::string& name = asAttribute(attribute).name;
    const std::size_t n = flags.size();
    const auto k = static_cast<std::size_t>(std::count(flags.begin(), flags.end(), true));
    if (n == 0) return name + elementOf + "}";
    // The ellipsis check comes first, so 15 allowed of 20 prints the ellipsis even though only 5
    // are excluded.
    if (k > 10) return name + elementOf + "...}";
    // The shorter list: the excluded codes when more than half are allowed.
    const bool listExcluded = k > n / 2;
    std::string text = name + (listExcluded ? notElementOf : elementOf);
    bool first = true;
    for (std::size_t code = 0; code < n; ++code) {
        if (flags[code] == listExcluded) continue;
        if (!first) text += ',';
        first = false;
        text += attribute.toString(valueOf(labelOfClass<T>(code)));
    }
    return text + "}";
}

template <class T>
std::unique_ptr<IDichotomy> UnorderedDichotomy<T>::clone() const {
    // The flag vector is copied into a new one, so narrowing the copy leaves this dichotomy
    // unchanged.
    return std::make_unique<UnorderedDichotomy<T>>(*allowed);
}

// ---------------------------------------------------------------------------------------------
// Makers.

namespace {

template <class T>
std::unique_ptr<IDichotomy> makeOrdered(const tBounds& bounds) {
    if constexpr (std::is_void_v<T>) {
        return nullptr;
    } else {
        using tLimits = std::numeric_limits<T>;
        // A missing bound stands for the end of T's range: the infinities for floating types,
        // lowest and max for integer ones.
        constexpr T lowest = tLimits::has_infinity ? -tLimits::infinity() : tLimits::lowest();
        constexpr T highest = tLimits::has_infinity ? tLimits::infinity() : tLimits::max();
        const T min = isEmptyValue(bounds.min) ? lowest : std::get<T>(bounds.min);
        const T max = isEmptyValue(bounds.max) ? highest : std::get<T>(bounds.max);
        bool hasSuccessor;
        T next = max;
        if constexpr (std::is_floating_point_v<T>) {
            // A float maximum too large for adding 1 to change it (1e30, or infinity when max is
            // missing) has no successor, so the upper bound is kept inclusive.
            next = max + T(1);
            hasSuccessor = next > max;
        } else {
            // For uint8, a maximum of 200 gives [min, 201), while 255 has no successor and gives
            // [min, 255] inclusive.
            hasSuccessor = max != tLimits::max();
            if (hasSuccessor) next = static_cast<T>(max + 1);
        }
        if (hasSuccessor) return std::make_unique<OrderedDichotomy<T>>(valueOf(min), valueOf(next));
        return std::make_unique<OrderedDichotomy<T>>(valueOf(min), valueOf(max), true);
    }
}

template <class T>
std::unique_ptr<IDichotomy> makeUnordered(std::size_t n) {
    // Only label types have code sets; every other type ends the program.
    if constexpr (LabelType<T>) return std::make_unique<UnorderedDichotomy<T>>(n);
    else koTerminal::exitProgram(std::string("Cannot make an nominal dichotomy of signed data-type."));
}

} // namespace

// One entry per data type id, each the template instance for that id's type.
const std::array<tOrderedDichotomyMaker, dataTypeCount> makeOrderedDichotomy =
    makeDataTypeTable([](auto type) -> tOrderedDichotomyMaker { return &makeOrdered<typename decltype(type)::type>; });

const std::array<tUnorderedDichotomyMaker, dataTypeCount> makeUnorderedDichotomy = makeDataTypeTable(
    [](auto type) -> tUnorderedDichotomyMaker { return &makeUnordered<typename decltype(type)::type>; });

std::unique_ptr<IDichotomy> makeWholeDomainDichotomy(const IAttribute& attribute) {
    const Attribute& data = asAttribute(attribute);
    // The id is checked before either table is indexed, since both hold just dataTypeCount
    // entries.
    if (data.dataType >= dataTypeCount) unknownBasicDataType(data.dataType);
    // A nominal attribute gets valueCount codes, whether or not it is marked ordered.
    if (data.isNominal()) return makeUnorderedDichotomy[data.dataType](data.valueCount());
    return makeOrderedDichotomy[data.dataType](data.bounds());
}

tDichotomies makeWholeDomainDichotomies(const tFeatureTable& features) {
    tDichotomies dichotomies;
    dichotomies.reserve(features.attributes.size());
    // One entry per attribute in table order, with null entries for data type void.
    for (const IAttribute* attribute : features.attributes) dichotomies.push_back(makeWholeDomainDichotomy(*attribute));
    return dichotomies;
}

tDichotomies cloneDichotomies(const tDichotomies& dichotomies) {
    tDichotomies copies;
    copies.reserve(dichotomies.size());
    for (const auto& dichotomy : dichotomies) copies.push_back(dichotomy ? dichotomy->clone() : nullptr);
    return copies;
}

// Ordered dichotomies exist for each value type, unordered ones only for label types, matching
// what the makers can build.
TOVAN_INSTANTIATE_CLASS_EACH_VALUE_TYPE(OrderedDichotomy)
TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(UnorderedDichotomy)

} // namespace koML
