/*
 * Builds, for each label type, one table of random searches for ordered attributes and one for
 * nominal attributes. Each entry is keyed by value type. searchRandom asks searchOf for the entry
 * matching the feature's attribute and calls it with the view and the feature.
 */
#include "growers/simple_random/RandomSplitTables.h"

#include "core/Instances.h"
#include "growers/common/SplitSearchDispatch.h"
#include "growers/simple_random/RdOrdSplitter.h"
#include "growers/simple_random/RdUnordSplitter.h"

namespace koML {

namespace {

// The random searches: one threshold of an ordered attribute, one value subset of a nominal one.
template <class T>
struct tRandomSearches {
    using Fn = tRandomSearchFn<T>;
    // Each call builds a fresh splitter and runs one random threshold search.
    template <class D>
    static std::optional<tSplitCandidate> ordered(const LabeledDataSet<T>& view, std::size_t feature) {
        return RdOrdSplitter<T, D>{}.findSplit(view, feature);
    }
    template <class D>
    static std::optional<tSplitCandidate> unordered(const LabeledDataSet<T>& view, std::size_t feature) {
        return RdUnordSplitter<T, D>{}.findSplit(view, feature);
    }
    // Entries for value types with no search give no candidate.
    static std::optional<tSplitCandidate> none(const LabeledDataSet<T>&, std::size_t) { return std::nullopt; }
};

} // namespace

// Both tables are built once per instantiated label type, during static initialization.
template <class T>
const tRandomSearchTable<T> tRandomSplitTables<T>::ordered = orderedSearchTable<tRandomSearches<T>>();

template <class T>
const tRandomSearchTable<T> tRandomSplitTables<T>::unordered = unorderedSearchTable<tRandomSearches<T>>();

template <class T>
std::optional<tSplitCandidate> searchRandom(const LabeledDataSet<T>& view, std::size_t feature) {
    const Attribute& attribute = view.data->inputs[feature]->attributeData();
    // The search is looked up from the attribute on every call; nothing is cached per feature.
    return searchOf(attribute, tRandomSplitTables<T>::ordered, tRandomSplitTables<T>::unordered)(view, feature);
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(tRandomSplitTables)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(searchRandom)

} // namespace koML
