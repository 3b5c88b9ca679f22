#pragma once

#include "classifiers/Classifier.h"
#include "trees/ClassificationTree.h"
#include "core/SplitCondition.h"

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace koML {

// One condition of a box: the feature (a position among the input features, in the feature table
// and in an instance) and a condition that holds when IAttribute::test of the feature's attribute
// gives true: value at or above the threshold (a box has a lower corner and no upper one), or code
// in the value set.
struct tBoxCondition {
    std::uint64_t featureIndex = 0;
    SplitCondition condition;
};

struct tBoxSplit;

// A node of a box tree, always held through std::unique_ptr: empty (never in a finished tree), a
// split, or a leaf holding the class weight sums of the training rows that reached it.
using tBoxNode = std::variant<std::monostate, std::unique_ptr<tBoxSplit>, tClassificationLeaf>;

// A split on a box: an instance for which every condition holds, in list order, goes to `inside`
// (every instance when the list is empty); the first condition that fails sends it to `outside`,
// the later ones untested. Destroying a split frees its subtree with an explicit stack.
struct tBoxSplit {
    std::vector<tBoxCondition> conditions;
    std::unique_ptr<tBoxNode> outside;
    std::unique_ptr<tBoxNode> inside;

    tBoxSplit(std::vector<tBoxCondition> conditions, std::unique_ptr<tBoxNode> outside, std::unique_ptr<tBoxNode> inside);
    tBoxSplit(const tBoxSplit&) = delete;
    tBoxSplit& operator=(const tBoxSplit&) = delete;
    ~tBoxSplit();
};

// One tree of a particle-swarm forest with its weight.
struct tWeightedBoxTree {
    std::unique_ptr<tBoxNode> root;
    float weight = 0.0f;
};

// A new leaf node with its own copy of the class weights (none copied when the pointer is null).
std::unique_ptr<tBoxNode> makeBoxLeaf(std::uint64_t classCount, const float* classWeights);

// True when every condition holds for the instance, tested in list order up to the first that fails.
// A feature index beyond the table or the instance raises std::out_of_range.
bool boxHolds(const tFeatureTable& features, const std::vector<tBoxCondition>& conditions, const tInstance& instance);

// The leaf that the instance reaches from `node`, read in place; a loop, so any depth is safe.
// A node that is neither split nor leaf raises std::bad_variant_access.
const tClassificationLeaf& reachedBoxLeaf(const tFeatureTable& features, const tInstance& instance,
                                          const tBoxNode& node);

// The class weights of the leaf that the instance reaches from `node`, copied.
tClassWeights getBoxLeafAggregate(const tFeatureTable& features, const tInstance& instance, const tBoxNode& node);

} // namespace koML
