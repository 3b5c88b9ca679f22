#pragma once

#include "learning/BoolEvaluator.h"

#include <vector>

namespace koML {

// The area under the ROC curve of one positive label: the share of (positive row, negative row)
// pairs in which the negative row has the lower score, a pair of equal scores counting one half.
// NaN when it is not defined (no positive or no negative row). A NaN score ranks below every other
// score. The list is sorted in place with a parallel sort in the calling thread's task arena; the
// result does not depend on the order the sort leaves equal scores in. N is the concurrency family
// of the callers; the computation does not depend on it.
template <unsigned N>
class BoolEvaluationsToRocAuc {
public:
    float exec(std::vector<tBoolEvaluation> evaluations) const;
};

extern template class BoolEvaluationsToRocAuc<16u>;

} // namespace koML
