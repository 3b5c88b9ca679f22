#pragma once

#include "regression/ValuedDataSet.h"
#include "core/Instances.h"

#include <memory>

namespace koML {

// Replaces the rows of `set` by a resample with replacement and returns the same object: one slot
// per old row; a slot is filled (with probability min(p, 1)) by an old row drawn uniformly from all
// n old rows, the last included, and added with its weight through addRow. With p >= 1 the sample
// holds exactly n rows, with p <= 0 none.
template <class R>
std::unique_ptr<ValuedDataSet<R>> bootstrapSample(const float& proportion, std::unique_ptr<ValuedDataSet<R>> set);

TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE(bootstrapSample)

} // namespace koML
