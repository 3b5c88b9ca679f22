#include "classifiers/ValueForestClassifier.h"

#include "core/Instances.h"
#include "trees/CompiledForestMaking.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <variant>

namespace koML {

namespace {

// The value trees compiled with one-hot leaves of `dimension` weights: the walk adds 1 times the
// tree's weight to the leaf label's score and 0 times it to the others, which is exactly the vote.
// Nothing when a tree holds an empty node, a split without a child or a feature beyond the table,
// a label beyond the dimension, a weight that is not finite (0 times it would not stay 0) or a
// condition the compiled form does not take: the forest then stays with the pointer walk and its
// errors.
template <class T>
std::unique_ptr<const tCompiledForest> compileValueForest(const tFeatureTable& features,
                                                          const std::vector<tWeightedValueTree<T>>& trees,
                                                          std::uint64_t dimension) {
    if (trees.empty()) return nullptr;
    // Each tree's compiling takes its own copy of this, and so of the one-hot row it reuses.
    auto addLeaf = [oneHot = std::vector<float>(dimension, 0.0f)](tCompiledTreeBuilder& builder,
                                                                   const T& label) mutable -> std::optional<tCompiledRef> {
        const auto code = static_cast<std::uint64_t>(label);
        if (code >= oneHot.size()) return std::nullopt;
        oneHot[code] = 1.0f;
        const std::optional<tCompiledRef> ref = builder.addLeaf(oneHot);
        oneHot[code] = 0.0f;
        return ref;
    };
    std::optional<std::vector<tCompiledTree>> compiled =
        compileEachTree<float>(trees, [&](const tWeightedValueTree<T>& tree) -> std::optional<tCompiledTree> {
            if (!std::isfinite(tree.weight)) return std::nullopt;
            return compilePointerTree<float>(features, dimension, tree.root.get(), tree.weight, &tValueSplit<T>::first,
                                             &tValueSplit<T>::second, &tValueSplit<T>::criterion, addLeaf);
        });
    if (!compiled) return nullptr;
    return std::make_unique<const tCompiledForest>(std::move(*compiled), dimension);
}

} // namespace

template <class T>
ValueForestClassifier<T>::ValueForestClassifier(std::unique_ptr<tFeatureTable>&& features,
                                                std::vector<tWeightedValueTree<T>>&& trees, std::uint64_t dimension)
    : Classifier<T>(std::move(features)), trees(std::move(trees)), dimension(dimension),
      compiled(compileValueForest(*this->features, this->trees, dimension)) {}

template <class T>
T ValueForestClassifier<T>::leafLabel(const tFeatureTable& features, const tInstance& instance,
                                      const tValueNode<T>& node) {
    const tValueNode<T>* current = &node;
    while (current->index() == 1) {
        const tValueSplit<T>& split = *std::get<1>(*current);
        const bool second = takesSecondChild(features, instance, split.featureIndex, split.criterion);
        current = second ? split.second.get() : split.first.get();
        if (current == nullptr) throw std::invalid_argument("value split without a child");
    }
    return std::get<2>(*current);
}

template <class T>
tClassWeights ValueForestClassifier<T>::getDistribution(const tInstance& instance) const {
    tClassWeights scores(0.0f, dimension);
    for (const tWeightedValueTree<T>& tree : trees) {
        if (!tree.root) throw std::invalid_argument("value tree without a root");
        const auto label = static_cast<std::uint64_t>(leafLabel(*this->features, instance, *tree.root));
        if (label >= dimension) throw std::out_of_range("value tree leaf label beyond the classifier's dimension");
        scores[label] += tree.weight;
    }
    return scores;
}

template <class T>
tWeightJudgement ValueForestClassifier<T>::judgeWeightsForPrediction() const {
    return judgeTreeWeights(trees, [](const tWeightedValueTree<T>& tree) { return tree.weight; });
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(ValueForestClassifier)

} // namespace koML
