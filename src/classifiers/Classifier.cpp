#include "classifiers/Classifier.h"

#include <stdexcept>
#include <variant>

namespace koML {

const tClassificationLeaf& reachedLeaf(const tFeatureTable& features, const tInstance& instance,
                                       const tClassificationNode& node) {
    const tClassificationNode* current = &node;
    while (current->index() == 1) {
        const tClassificationSplit& split = *std::get<1>(*current);
        const IAttribute* attribute = features.attributes.at(split.featureIndex);
        const bool second = attribute->test(split.condition, instance.at(split.featureIndex));
        current = second ? split.second.get() : split.first.get();
        if (current == nullptr) throw std::invalid_argument("classification split without a child");
    }
    return std::get<2>(*current);
}

tClassWeights getLeafAggregate(const tFeatureTable& features, const tInstance& instance,
                               const tClassificationNode& node) {
    const tClassificationLeaf& leaf = reachedLeaf(features, instance, node);
    return tClassWeights(leaf.classWeights.get(), leaf.classCount);
}

} // namespace koML
