#pragma once

#include "core/FeatureTable.h"
#include "forests/evolutionary/FlatTree.h"

#include <cstddef>

namespace koML::ea {

// A copy of a tree without the branches that no instance can reach: a split whose conditions on
// the way down leave no value for one of its children (a threshold below an earlier one on the same
// feature, a value set disjoint from the codes still possible, a NaN threshold, a void feature) is
// replaced by its other child, which is looked at again. Every instance reaches a leaf with the
// same class weights as before (NaN values and the attributes' own tests are followed exactly);
// where a split's condition and its feature's attribute do not match, nothing is assumed, and
// below a split that no value passes (a value list without the codes still possible) or whose
// feature is beyond the table nothing is dropped. An explicit stack: any depth.
tFlatTree withoutUnreachableBranches(const tFlatTree& tree, const tFeatureTable& features);

// The same for the tree that `into` becomes when its subtree at `graftAt` is replaced by the
// subtree at `graft` of `from`, made in one walk without building the whole graft first, in the
// storage of `storage` (a tree no longer needed, whose memory is used again).
tFlatTree graftWithoutUnreachableBranches(const tFlatTree& into, std::size_t graftAt, const tFlatTree& from,
                                          std::size_t graft, const tFeatureTable& features, tFlatTree storage = {});

} // namespace koML::ea
