#pragma once

#include "core/ClassificationTree.h"
#include "core/FeatureTable.h"

namespace koML::ea {

// Removes from a tree the branches that no instance can reach: a split whose conditions on the
// way down leave no value for one of its children (a threshold below an earlier one on the same
// feature, a value set disjoint from the codes still possible, a NaN threshold, a void feature) is
// replaced by its other child. Every instance reaches a leaf with the same class weights as before
// (NaN values and the attributes' own tests are followed exactly); only where a split's condition
// and its feature's attribute do not match is nothing assumed. An explicit stack: any depth.
void dropUnreachableBranches(tClassificationNode& root, const tFeatureTable& features);

} // namespace koML::ea
