#pragma once

#include "classifiers/Classifier.h"
#include "trees/ClassificationTree.h"
#include "core/FeatureTable.h"

#include <cstddef>

namespace koML {

// Sets every class weight of every leaf of the tree to 0; splits are left as they are. A loop over
// an explicit stack: any depth is safe. A node that is neither split nor leaf raises
// std::bad_variant_access.
void clearLeafAggregates(tClassificationNode& root);

// Adds `weight` to class `classIndex` of the leaf that the instance reaches from the root (the walk
// of prediction: at a split the attribute of the split feature tests the instance's value, true
// leading to the second child). A class index beyond the leaf's class count raises
// std::out_of_range and changes nothing.
void addToLeafAggregate(const tFeatureTable& features, tClassificationNode& root, const tInstance& instance,
                        std::size_t classIndex, float weight);

} // namespace koML
