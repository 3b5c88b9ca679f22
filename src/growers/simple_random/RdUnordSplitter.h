#pragma once

#include "core/Instances.h"
#include "core/LabeledDataSet.h"
#include "trees/PartitionTree.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace koML {

// The random subset search of a nominal feature (attribute not ordered) with value codes of type D
// (bool or an unsigned type) for labels of type T. It draws one subset of the attribute's n value
// codes (drawValueSet, with the subset searches' own per-thread random state: exactly n draws per
// call, made before any row is read), sends the rows whose code is in the subset to the second side
// and all others (codes of n or more included, as the partition sends them) to the first, and
// scores the split by twoSidedScore (SplitScore.h) over every row of the node. One subset per call:
// a subset that leaves a side without weight gives no candidate. An input attribute that is not
// nominal throws std::bad_variant_access before any draw.
template <class T, class D>
class RdUnordSplitter {
public:
    std::optional<tSplitCandidate> findSplit(const LabeledDataSet<T>& view, std::size_t featureIndex) const;
};

// The subset of the codes 0 .. n-1 that n uniform draws in [0, 1) pick, drawn in code order: the
// set starts full and code i leaves it when its draw is below 0.5 (a draw of exactly 0.5 keeps it).
template <class Draw>
std::vector<bool> drawValueSet(std::size_t n, Draw&& draw) {
    std::vector<bool> set(n, true);
    for (std::size_t i = 0; i < n; ++i)
        if (draw() < 0.5f) set[i] = false;
    return set;
}

TOVAN_EXTERN_CLASS_EACH_LABEL_AND_CODE_TYPE(RdUnordSplitter)

} // namespace koML
