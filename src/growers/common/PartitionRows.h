#pragma once

#include "core/Instances.h"
#include "trees/PartitionTree.h"

#include <memory>

namespace koML {

// Applies a chosen split to the rows of a node: every row of the input's view goes, in list
// order and with its weight, to the first child when its value is below the threshold (ordered
// attribute) or its code is not in the value set (unordered attribute), else to the second child;
// a value equal to the threshold and a NaN value go to the second child, and so does every row
// when the threshold is NaN. Returns a new split node carrying the feature index, the condition
// and the score, with two leaves owning the child views (their row lists reserved to their exact
// sizes). The node's view is only read. D is the value type of the feature's column (every data
// type but void).
//
// Does not throw: running out of memory, or a condition of the wrong kind for the attribute,
// terminates the process.
template <class T, class D>
std::unique_ptr<tPartitionSplit<T>> partitionRows(tPartitionInput<T> input) noexcept;

TOVAN_EXTERN_FUNCTION_EACH_LABEL_AND_VALUE_TYPE(partitionRows)

} // namespace koML
