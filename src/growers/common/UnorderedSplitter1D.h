#pragma once

#include "core/Instances.h"
#include "trees/PartitionTree.h"

#include <optional>

namespace koML {

// The value-set search of a nominal feature whose attribute is not ordered, with value codes of
// type D (bool or an unsigned type) and labels of type T. It draws one class at random, orders the
// value codes by that class's share among their sampled rows, scores the cuts of that order into
// a low-share first part and a high-share rest, and returns the rest as the value set (codes in
// the set go to the second child), scored once more on every row of the node. Exactly one random
// draw per call, made before any early return.
template <class T, class D>
class UnorderedSplitter1D {
public:
    std::optional<tSplitCandidate> findSplit(tSplitterInput<T> input) const;
};

TOVAN_EXTERN_CLASS_EACH_LABEL_AND_CODE_TYPE(UnorderedSplitter1D)

} // namespace koML
