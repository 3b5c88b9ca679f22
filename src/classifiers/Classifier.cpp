#include "classifiers/Classifier.h"

#include <stdexcept>
#include <variant>

namespace koML {

namespace {

// The child of a split node that the instance goes to.
const tClassificationNode* childOf(const tFeatureTable& features, const tInstance& instance,
                                   const tClassificationNode& node) {
    const tClassificationSplit& split = *std::get<1>(node);
    const IAttribute* attribute = features.attributes.at(split.featureIndex);
    const bool second = attribute->test(split.condition, instance.at(split.featureIndex));
    const tClassificationNode* child = second ? split.second.get() : split.first.get();
    if (child == nullptr) throw std::invalid_argument("classification split without a child");
    return child;
}

} // namespace

const tClassificationLeaf& reachedLeaf(const tFeatureTable& features, const tInstance& instance,
                                       const tClassificationNode& node) {
    const tClassificationNode* current = &node;
    while (current->index() == 1) current = childOf(features, instance, *current);
    return std::get<2>(*current);
}

void reachLeaves(const tFeatureTable& features, const tInstance& instance, std::span<const tClassificationNode*> nodes) {
    bool moved = true;
    while (moved) {
        moved = false;
        for (const tClassificationNode*& node : nodes) {
            if (node->index() != 1) continue;
            node = childOf(features, instance, *node);
            moved = true;
        }
    }
}

tClassWeights getLeafAggregate(const tFeatureTable& features, const tInstance& instance,
                               const tClassificationNode& node) {
    const tClassificationLeaf& leaf = reachedLeaf(features, instance, node);
    return tClassWeights(leaf.classWeights.get(), leaf.classCount);
}

} // namespace koML
