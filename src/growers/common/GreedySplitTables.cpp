/*
 * Builds the greedy dispatch tables for each label type. The search tables map a data type D to
 * OrderedSplitter1D or UnorderedSplitter1D through tGreedySearches. The partition table maps every
 * type but void to partitionRows<T, D>. The tables are static consts, built once per
 * instantiation.
 */
#include "growers/common/GreedySplitTables.h"

#include "core/Instances.h"
#include "core/Terminal.h"
#include "growers/common/OrderedSplitter1D.h"
#include "growers/common/PartitionRows.h"
#include "growers/common/SplitSearchDispatch.h"
#include "growers/common/UnorderedSplitter1D.h"

#include <type_traits>

namespace koML {

namespace {

// The greedy searches: thresholds of ordered attributes, value sets of nominal ones.
template <class T>
struct tGreedySearches {
    using Fn = tSplitSearchFn<T>;
    template <class D>
    static std::optional<tSplitCandidate> ordered(tSplitterInput<T> input) {
        return OrderedSplitter1D<T, D>{}.findSplit(input);
    }
    template <class D>
    static std::optional<tSplitCandidate> unordered(tSplitterInput<T> input) {
        return UnorderedSplitter1D<T, D>{}.findSplit(input);
    }
    // Entries that should yield no candidate point here.
    static std::optional<tSplitCandidate> none(tSplitterInput<T>) { return std::nullopt; }
};

template <class T>
std::unique_ptr<tPartitionSplit<T>> partitionVoid(tPartitionInput<T>) {
    // exitProgram ends the program, so nothing is returned.
    koTerminal::exitProgram("Cannot split on feature of type void.");
}

template <class T, class D>
std::unique_ptr<tPartitionSplit<T>> partitionEntry(tPartitionInput<T> input) {
    return partitionRows<T, D>(std::move(input));
}

} // namespace

template <class T>
const tSplitSearchTable<T> tGreedySplitTables<T>::unordered = unorderedSearchTable<tGreedySearches<T>>();

template <class T>
const tSplitSearchTable<T> tGreedySplitTables<T>::ordered = orderedSearchTable<tGreedySearches<T>>();

template <class T>
const tPartitionTable<T> tGreedySplitTables<T>::partition = makeDataTypeTable([](auto type) -> tPartitionFn<T> {
    using D = typename decltype(type)::type;
    // A void feature holds no values to compare, so its entry ends the program instead of
    // partitioning.
    if constexpr (std::is_void_v<D>) return &partitionVoid<T>;
    else return &partitionEntry<T, D>;
});

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(tGreedySplitTables)

} // namespace koML
