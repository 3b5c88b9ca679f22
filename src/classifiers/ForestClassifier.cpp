#include "classifiers/ForestClassifier.h"

#include "core/Terminal.h"

#include <algorithm>
#include <array>
#include <span>

namespace koML {

template <class T>
ForestClassifier<T>::ForestClassifier(std::unique_ptr<tFeatureTable>&& features,
                                      std::vector<tWeightedClassificationTree>&& trees)
    : Classifier<T>(std::move(features)), trees(std::move(trees)) {
    if (this->trees.empty()) koTerminal::exitProgram("A forest classifier needs at least one tree.");
}

template <class T>
tClassWeights ForestClassifier<T>::getDistribution(const tInstance& instance) const {
    if (trees.empty()) return tClassWeights();
    // The trees are walked a group at a time (reachLeaves), and their leaves read in place and
    // added in tree order.
    constexpr std::size_t group = 16;
    std::array<const tClassificationNode*, group> nodes;
    tClassWeights result;
    for (std::size_t start = 0; start < trees.size(); start += group) {
        const std::size_t count = std::min(group, trees.size() - start);
        for (std::size_t i = 0; i < count; ++i) nodes[i] = trees[start + i].root.get();
        reachLeaves(*this->features, instance, std::span(nodes.data(), count));
        for (std::size_t i = 0; i < count; ++i) {
            const tClassificationLeaf& leaf = std::get<2>(*nodes[i]);
            const float weight = trees[start + i].weight;
            if (start + i == 0) {
                result = tClassWeights(leaf.classWeights.get(), leaf.classCount);
                result *= weight;
                continue;
            }
            // Leaves of one forest have one length; a shorter or longer one adds only what both hold.
            const std::size_t n = std::min<std::size_t>(result.size(), leaf.classCount);
            for (std::size_t c = 0; c < n; ++c) result[c] += leaf.classWeights[c] * weight;
        }
    }
    return result;
}

template <class T>
std::pair<T, float> ForestClassifier<T>::predict(const tInstance& instance) const {
    return predictFromDistribution<T>(getDistribution(instance));
}

template <class T>
std::unique_ptr<Classifier<T>> makeForestClassifier(std::unique_ptr<tFeatureTable>&& features,
                                                    std::vector<tWeightedClassificationTree>&& trees) {
    return std::make_unique<ForestClassifier<T>>(std::move(features), std::move(trees));
}

#define TOVAN_FOREST_CLASSIFIER_INSTANCE(T)                                                         \
    template class ForestClassifier<T>;                                                            \
    template std::unique_ptr<Classifier<T>> makeForestClassifier<T>(std::unique_ptr<tFeatureTable>&&, \
                                                                    std::vector<tWeightedClassificationTree>&&);
TOVAN_FOREST_CLASSIFIER_INSTANCE(bool)
TOVAN_FOREST_CLASSIFIER_INSTANCE(unsigned char)
TOVAN_FOREST_CLASSIFIER_INSTANCE(unsigned short)
TOVAN_FOREST_CLASSIFIER_INSTANCE(unsigned int)
TOVAN_FOREST_CLASSIFIER_INSTANCE(unsigned long long)

} // namespace koML
