#pragma once

#include "core/DataType.h"
#include "core/Instances.h"
#include "core/LabeledDataSet.h"
#include "trees/PartitionTree.h"

#include <array>
#include <cstddef>
#include <optional>

namespace koML {

// One random split search: one random split of one feature over every row of the node, or none.
template <class T>
using tRandomSearchFn = std::optional<tSplitCandidate> (*)(const LabeledDataSet<T>&, std::size_t);
// Indexed by the data type id of the feature's attribute (0 "void" .. 11 "f64").
template <class T>
using tRandomSearchTable = std::array<tRandomSearchFn<T>, dataTypeCount>;

// The dispatch of the random split searches over label type T, for every grower that offers a node
// one random split per feature (RdGreedy1D, and the forests that grow their own trees from them):
//  - ordered (attribute ordered): "f32" and "f64" draw one threshold (RdOrdSplitter); "void" gives
//    no candidate; "bool" and the integer types end the program with
//    "RdOrdSplitter, unsupported data type: " + id;
//  - unordered: "bool" .. "u64" draw one value subset (RdUnordSplitter); every other id gives no
//    candidate.
// Rows are partitioned by the greedy partition table (tGreedySplitTables<T>::partition).
template <class T>
struct tRandomSplitTables {
    static const tRandomSearchTable<T> ordered;
    static const tRandomSearchTable<T> unordered;
};

// The random split search of one feature: the ordered table when its attribute is ordered, else the
// unordered one, at the attribute's data type id.
template <class T>
std::optional<tSplitCandidate> searchRandom(const LabeledDataSet<T>& view, std::size_t feature);

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(tRandomSplitTables)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(searchRandom)

} // namespace koML
