#pragma once

#include "classifiers/Classifier.h"
#include "classifiers/ValueTree.h"
#include "core/Instances.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace koML {

// A forest of weighted value trees that vote: every tree names the label of the leaf an instance
// reaches, and that label's score grows by the tree's weight (single precision, in tree order). The
// class weights of an instance are the `dimension` scores (the number of label values); the
// prediction is the first highest score and its share of the total (predictFromDistribution), label
// 0 with a NaN confidence when no score is above 0. Both fields are open to the model store; the
// compiled form of the trees is made with the classifier and walks blocks of rows to the same scores.
template <class T>
class ValueForestClassifier : public Classifier<T> {
public:
    // Takes the table and the trees over (the sources left empty). Every leaf label must be below
    // the dimension and every split feature inside the table: the growers meet this by making the
    // trees, the model store checks it when it reads them; prediction raises std::out_of_range
    // otherwise.
    ValueForestClassifier(std::unique_ptr<tFeatureTable>&& features, std::vector<tWeightedValueTree<T>>&& trees,
                          std::uint64_t dimension);

    tClassWeights getDistribution(const tInstance& instance) const override;
    const tCompiledForest* compiledForest() const override { return compiled.get(); }
    tWeightJudgement judgeWeightsForPrediction() const override;

    // The label of the leaf that the instance reaches from `node` (a loop: any depth is safe). An
    // empty node raises std::bad_variant_access, a split without a child std::invalid_argument.
    static T leafLabel(const tFeatureTable& features, const tInstance& instance, const tValueNode<T>& node);

    std::vector<tWeightedValueTree<T>> trees;
    std::uint64_t dimension;

private:
    // The votes as a weighted sum of one-hot leaves, or nullptr when the trees hold what the
    // compiled form does not take.
    std::unique_ptr<const tCompiledForest> compiled;
};

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(ValueForestClassifier)

} // namespace koML
