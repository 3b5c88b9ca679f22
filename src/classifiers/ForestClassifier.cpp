#include "classifiers/ForestClassifier.h"

#include "core/Terminal.h"
#include "core/Instances.h"

#include <algorithm>
#include <array>
#include <span>

namespace koML {

template <class T>
ForestClassifier<T>::ForestClassifier(std::unique_ptr<tFeatureTable>&& features,
                                      std::vector<tWeightedClassificationTree>&& trees)
    : Classifier<T>(std::move(features)), trees(std::move(trees)) {
    if (this->trees.empty()) koTerminal::exitProgram("A forest classifier needs at least one tree.");
    compiled = tCompiledForest::compile(*this->features, this->trees);
}

template <class T>
ForestClassifier<T>::ForestClassifier(std::unique_ptr<tFeatureTable>&& features,
                                      std::unique_ptr<const tCompiledForest>&& compiled)
    : Classifier<T>(std::move(features)), compiled(std::move(compiled)) {
    if (!this->compiled || this->compiled->treeCount() == 0)
        koTerminal::exitProgram("A forest classifier needs at least one tree.");
}

template <class T>
void ForestClassifier<T>::sumLeaves(const tInstance& instance, tClassWeights& weights) const {
    if (trees.empty()) {
        // A forest loaded for prediction alone holds only its compiled form.
        if (!compiled) {
            weights.resize(0);
            return;
        }
        weights.resize(compiled->width()); // every weight 0
        compiled->walkValues(instance, std::begin(weights));
        return;
    }
    // The trees are walked a group at a time (reachLeaves), and their leaves read in place and
    // added in tree order.
    constexpr std::size_t group = 16;
    std::array<const tClassificationNode*, group> nodes;
    for (std::size_t start = 0; start < trees.size(); start += group) {
        const std::size_t count = std::min(group, trees.size() - start);
        for (std::size_t i = 0; i < count; ++i) nodes[i] = trees[start + i].root.get();
        reachLeaves(*this->features, instance, std::span(nodes.data(), count));
        for (std::size_t i = 0; i < count; ++i)
            addWeightedLeaf(weights, std::get<2>(*nodes[i]), trees[start + i].weight, start + i == 0);
    }
}

template <class T>
tClassWeights ForestClassifier<T>::getDistribution(const tInstance& instance) const {
    tClassWeights weights;
    sumLeaves(instance, weights);
    return weights;
}

template <class T>
std::unique_ptr<Classifier<T>> makeForestClassifier(std::unique_ptr<tFeatureTable>&& features,
                                                    std::vector<tWeightedClassificationTree>&& trees) {
    return std::make_unique<ForestClassifier<T>>(std::move(features), std::move(trees));
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(ForestClassifier)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(makeForestClassifier)

} // namespace koML
