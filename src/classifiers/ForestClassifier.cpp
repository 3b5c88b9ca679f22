/*
 * Keeps a forest of weighted trees together with its compiled form and answers class weights
 * through one of them. A forest made from trees keeps the tree list and sums over it, while a
 * forest loaded in compiled form alone answers through the compiled walk. Both constructors end
 * the program on a forest with no tree, so the empty branches below are reached only once a grower
 * has moved the trees out.
 */
#include "classifiers/ForestClassifier.h"

#include "classifiers/RowPass.h"
#include "core/Terminal.h"
#include "core/Instances.h"

namespace koML {

template <class T>
ForestClassifier<T>::ForestClassifier(std::unique_ptr<tFeatureTable>&& features,
                                      std::vector<tWeightedClassificationTree>&& trees)
    : Classifier<T>(std::move(features)), trees(std::move(trees)) {
    // The check comes before compiling, so compile is never handed an empty list.
    if (this->trees.empty()) koTerminal::exitProgram("A forest classifier needs at least one tree.");
    // Compiled here even though sumLeaves answers from the tree list while it is non-empty.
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
    // An empty list means either a compiled-only forest or one whose trees were moved out.
    if (trees.empty()) {
        // A forest loaded for prediction alone holds only its compiled form.
        if (!compiled) {
            // With neither form present, the answer is an empty weight vector.
            weights.resize(0);
            return;
        }
        weights.resize(compiled->width()); // every weight 0
        // walkValues writes from the buffer's start, so the buffer must already have the compiled
        // width.
        compiled->walkValues(instance, std::begin(weights));
        return;
    }
    // The tree list, when present, takes precedence over the compiled form.
    sumWeightedLeaves(*this->features, instance, trees, weights);
}

template <class T>
tClassWeights ForestClassifier<T>::getDistribution(const tInstance& instance) const {
    tClassWeights weights;
    sumLeaves(instance, weights);
    return weights;
}

template <class T>
tWeightJudgement ForestClassifier<T>::judgeWeightsForPrediction() const {
    // Same choice of source as sumLeaves: the tree list first, then the compiled trees.
    if (!trees.empty())
        return judgeTreeWeights(trees, [](const tWeightedClassificationTree& tree) { return tree.weight; });
    // A forest read for prediction alone holds its trees in compiled form only; a forest without
    // trees (moved out by a grower) is not judged.
    if (!compiled || compiled->treeCount() == 0) return {};
    // The compiled trees carry their own weights, which are judged the same way.
    return judgeTreeWeights(compiled->compiledTrees(), [](const tCompiledTree& tree) { return tree.weight; });
}

template <class T>
std::unique_ptr<Classifier<T>> makeForestClassifier(std::unique_ptr<tFeatureTable>&& features,
                                                    std::vector<tWeightedClassificationTree>&& trees) {
    return std::make_unique<ForestClassifier<T>>(std::move(features), std::move(trees));
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(ForestClassifier)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(makeForestClassifier)

} // namespace koML
