#pragma once

#include "classifiers/Classifier.h"
#include "core/Instances.h"

#include <memory>
#include <string>
#include <vector>

namespace koML {

// A forest of weighted compact trees, with their compiled form for block prediction: the class weights of an instance are the sum over the trees,
// in order, of the tree's weight times the class weights of the leaf the instance reaches. Always
// holds at least one tree when made (a forest without trees could not classify anything); a grower
// may move the trees out of a forest it made and then delete it. Both fields are open to the model
// store and to the explanation and rule-set builders.
template <class T>
class ForestClassifier : public Classifier<T> {
public:
    // Takes both over; an empty tree list ends the program with a message.
    ForestClassifier(std::unique_ptr<tFeatureTable>&& features, std::vector<tWeightedClassificationTree>&& trees);
    // A forest held in compiled form alone (loaded for prediction): no trees to explain or save.
    ForestClassifier(std::unique_ptr<tFeatureTable>&& features, std::unique_ptr<const tCompiledForest>&& compiled);

    tClassWeights getDistribution(const tInstance& instance) const override;
    // The same class weights written into `weights` (resized to the first tree's class count, which
    // reallocates only when that count changes), so that a loop over many rows keeps one buffer and
    // allocates nothing per row.
    void sumLeaves(const tInstance& instance, tClassWeights& weights) const;
    const tCompiledForest* compiledForest() const override { return compiled.get(); }
    // Judged on the tree weights, those of the compiled form when the forest holds it alone.
    tWeightJudgement judgeWeightsForPrediction() const override;

    std::vector<tWeightedClassificationTree> trees;
    // Built from the trees when the forest is made (nullptr when they hold something it does not
    // take); a grower that moves the trees out leaves it to the forest it deletes.
    std::unique_ptr<const tCompiledForest> compiled;
};

// A new ForestClassifier holding the table and the trees (both moved in, the sources left empty).
template <class T>
std::unique_ptr<Classifier<T>> makeForestClassifier(std::unique_ptr<tFeatureTable>&& features,
                                                    std::vector<tWeightedClassificationTree>&& trees);

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(ForestClassifier)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(makeForestClassifier)

} // namespace koML
