#include "classifiers/ForestClassifier.h"

#include "core/Terminal.h"

#include <algorithm>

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
    // The leaves are read in place: one array per instance, however many trees.
    const tClassificationLeaf& first = reachedLeaf(*this->features, instance, *trees[0].root);
    tClassWeights result(first.classWeights.get(), first.classCount);
    result *= trees[0].weight;
    for (std::size_t t = 1; t < trees.size(); ++t) {
        const tClassificationLeaf& leaf = reachedLeaf(*this->features, instance, *trees[t].root);
        const float weight = trees[t].weight;
        // Leaves of one forest have one length; a shorter or longer one adds only what both hold.
        const std::size_t n = std::min<std::size_t>(result.size(), leaf.classCount);
        for (std::size_t c = 0; c < n; ++c) result[c] += leaf.classWeights[c] * weight;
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
