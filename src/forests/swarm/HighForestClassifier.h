#pragma once

#include "classifiers/Classifier.h"
#include "core/Instances.h"
#include "forests/swarm/BoxTree.h"

#include <memory>
#include <vector>

namespace koML {

// The classifier of a particle-swarm forest: the class weights of an instance are the sum over the
// box trees, in order, of the tree's weight times the class weights of the leaf it reaches. It has
// no model-folder form: it is evaluated in the run that learns it. A forest of zero trees gives an
// empty distribution (label 0, confidence NaN).
template <class T>
class HighForestClassifier : public Classifier<T> {
public:
    // Takes the feature table and the trees over.
    HighForestClassifier(std::unique_ptr<tFeatureTable>&& features, std::vector<tWeightedBoxTree>&& trees)
        : Classifier<T>(std::move(features)), trees(std::move(trees)) {}

    tClassWeights getDistribution(const tInstance& instance) const override;

    std::vector<tWeightedBoxTree> trees;
};

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(HighForestClassifier)

} // namespace koML
