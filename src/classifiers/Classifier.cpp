#include "classifiers/Classifier.h"

#include <stdexcept>
#include <variant>

namespace koML {

tClassWeights getLeafAggregate(const tFeatureTable& features, const tInstance& instance,
                               const tClassificationNode& node) {
    const tClassificationNode* current = &node;
    while (current->index() == 1) {
        const tClassificationSplit& split = *std::get<1>(*current);
        const IAttribute* attribute = features.attributes.at(split.featureIndex);
        const bool second = attribute->test(split.condition, instance.at(split.featureIndex));
        current = second ? split.second.get() : split.first.get();
        if (current == nullptr) throw std::invalid_argument("classification split without a child");
    }
    const tClassificationLeaf& leaf = std::get<2>(*current);
    return tClassWeights(leaf.classWeights.get(), leaf.classCount);
}

} // namespace koML
