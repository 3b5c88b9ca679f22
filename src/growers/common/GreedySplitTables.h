#pragma once

#include "core/DataType.h"
#include "core/Instances.h"
#include "trees/PartitionTree.h"

#include <array>
#include <memory>
#include <optional>

namespace koML {

// One split search: the best candidate of one feature at one node, or none.
template <class T>
using tSplitSearchFn = std::optional<tSplitCandidate> (*)(tSplitterInput<T>);
// One row partition: a new split node with two leaf children.
template <class T>
using tPartitionFn = std::unique_ptr<tPartitionSplit<T>> (*)(tPartitionInput<T>);

// Tables indexed by the data type id of the feature's attribute (0 "void" .. 11 "f64").
template <class T>
using tSplitSearchTable = std::array<tSplitSearchFn<T>, dataTypeCount>;
template <class T>
using tPartitionTable = std::array<tPartitionFn<T>, dataTypeCount>;

// The dispatch of the greedy growers over label type T:
//  - unordered (attribute not ordered): "bool" .. "u64" search value sets; every other id gives
//    no candidate;
//  - ordered: "f32" and "f64" search thresholds; "void" gives no candidate; "bool" and the
//    integer types end the program with "OrderedSplitter1D, unsupported data type: " + id;
//  - partition: every id but "void" partitions the rows; "void" ends the program with
//    "Cannot split on feature of type void.".
// Other tree growers may reuse these tables, the partition table above all.
template <class T>
struct tGreedySplitTables {
    static const tSplitSearchTable<T> unordered;
    static const tSplitSearchTable<T> ordered;
    static const tPartitionTable<T> partition;
};

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(tGreedySplitTables)

} // namespace koML
