#pragma once

#include "core/DataType.h"
#include "core/SplitCondition.h"
#include "regression/RegressionPartitionTree.h"
#include "core/Instances.h"

#include <array>
#include <cstddef>
#include <memory>

namespace koML {

// The argument of a regression row partition: the node's view (only read), the split feature, the
// condition (moved in) and the score the new split stores.
template <class R>
struct tRegressionPartitionInput {
    const ValuedDataSet<R>* data;
    std::size_t featureIndex;
    SplitCondition condition;
    float score;
};

// Divides the node's rows between two new leaves by the split (D is the feature's value type):
// ordered attributes by threshold (x < t first, in D's own comparison; NaN second), unordered ones
// by value set (code in the set second; a code at or beyond the set's size first). Each child keeps
// the parent's row order and builds its statistics through ValuedDataSet::addRow. The condition
// must be of the kind the attribute needs (std::bad_variant_access otherwise).
template <class R, class D>
std::unique_ptr<tRegressionPartitionSplit<R>> partitionRows(tRegressionPartitionInput<R> input);

// The grower's partition table, indexed by the feature's data type id: entry 0 ends the program
// with "Cannot split on feature of type void.", entries 1 to 11 call partitionRows.
template <class R>
using tRegressionPartition = std::unique_ptr<tRegressionPartitionSplit<R>> (*)(tRegressionPartitionInput<R> input);
template <class R>
const std::array<tRegressionPartition<R>, dataTypeCount>& regressionPartitionTable();

TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE(regressionPartitionTable)

} // namespace koML
