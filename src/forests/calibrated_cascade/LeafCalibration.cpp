#include "forests/calibrated_cascade/LeafCalibration.h"

#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace koML {

void clearLeafAggregates(tClassificationNode& root) {
    std::vector<tClassificationNode*> stack{&root};
    while (!stack.empty()) {
        tClassificationNode* node = stack.back();
        stack.pop_back();
        if (node->index() == 2) {
            tClassificationLeaf& leaf = std::get<2>(*node);
            for (std::uint64_t c = 0; c < leaf.classCount; ++c) leaf.classWeights[c] = 0.0f;
            continue;
        }
        tClassificationSplit& split = *std::get<1>(*node);
        if (split.first) stack.push_back(split.first.get());
        if (split.second) stack.push_back(split.second.get());
    }
}

void addToLeafAggregate(const tFeatureTable& features, tClassificationNode& root, const tInstance& instance,
                        std::size_t classIndex, float weight) {
    // The leaf is found by the walk of prediction, so that a row lands where it will be classified;
    // the tree is the caller's own, so changing the leaf it hands back is sound.
    auto& leaf = const_cast<tClassificationLeaf&>(reachedLeaf(features, instance, root));
    if (classIndex >= leaf.classCount)
        throw std::out_of_range("class " + std::to_string(classIndex) + " beyond the leaf's " +
                                std::to_string(leaf.classCount) + " classes");
    leaf.classWeights[classIndex] = weight + leaf.classWeights[classIndex];
}

} // namespace koML
