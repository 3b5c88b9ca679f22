/*
 * Builds box-tree leaves, tests boxes and walks a box tree from a node down to its leaf.
 * reachedBoxLeaf descends iteratively: at each split, boxHolds decides between the inside child
 * (all conditions pass) and the outside child. getBoxLeafAggregate copies the reached leaf's
 * weights. A split's destructor hands its children to releaseSubtrees, together with a projection
 * that names the two child pointers of a split.
 */
#include "forests/swarm/BoxTree.h"

#include "trees/TreeRelease.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace koML {

tBoxSplit::tBoxSplit(std::vector<tBoxCondition> conditions, std::unique_ptr<tBoxNode> outside,
                     std::unique_ptr<tBoxNode> inside)
    : conditions(std::move(conditions)), outside(std::move(outside)), inside(std::move(inside)) {}

tBoxSplit::~tBoxSplit() {
    // The lambda tells releaseSubtrees where a split keeps its children, so it can reach splits
    // nested below this one.
    releaseSubtrees(inside, outside, [](tBoxSplit& split) { return std::tie(split.inside, split.outside); });
}

std::unique_ptr<tBoxNode> makeBoxLeaf(std::uint64_t classCount, const float* classWeights) {
    tClassificationLeaf leaf;
    leaf.classCount = classCount;
    // make_unique<float[]> value-initialises, so a null classWeights leaves classCount zeros in
    // the leaf.
    leaf.classWeights = std::make_unique<float[]>(classCount);
    if (classWeights != nullptr) std::copy(classWeights, classWeights + classCount, leaf.classWeights.get());
    // Alternative 2 of tBoxNode is the leaf.
    return std::make_unique<tBoxNode>(std::in_place_index<2>, std::move(leaf));
}

bool boxHolds(const tFeatureTable& features, const std::vector<tBoxCondition>& conditions, const tInstance& instance) {
    for (const tBoxCondition& condition : conditions)
        if (!takesSecondChild(features, instance, condition.featureIndex, condition.condition)) return false;
    return true;
}

const tClassificationLeaf& reachedBoxLeaf(const tFeatureTable& features, const tInstance& instance,
                                          const tBoxNode& node) {
    const tBoxNode* current = &node;
    while (current->index() == 1) {
        const tBoxSplit& split = *std::get<1>(*current);
        current = boxHolds(features, split.conditions, instance) ? split.inside.get() : split.outside.get();
        // Throwing here keeps the walk from dereferencing a missing child.
        if (current == nullptr) throw std::invalid_argument("box split without a child");
    }
    return std::get<2>(*current);
}

tClassWeights getBoxLeafAggregate(const tFeatureTable& features, const tInstance& instance, const tBoxNode& node) {
    const tClassificationLeaf& leaf = reachedBoxLeaf(features, instance, node);
    // A leaf without weight storage still yields classCount zeros instead of reading through a
    // null pointer.
    if (!leaf.classWeights) return tClassWeights(0.0f, leaf.classCount);
    return tClassWeights(leaf.classWeights.get(), leaf.classCount);
}

} // namespace koML
