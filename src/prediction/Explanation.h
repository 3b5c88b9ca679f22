#pragma once

// Per-feature explanations of one instance over a forest: how much split weight the instance's
// paths put on each input feature, and which values of each feature keep the instance on the same
// side of every split on its paths.

#include "classifiers/Classifier.h"
#include "trees/ClassificationTree.h"
#include "core/FeatureTable.h"
#include "prediction/Dichotomy.h"

#include <vector>

namespace koML {

// The split weights of the instance's path in one tree, summed per input feature (entry k for
// feature k; a feature tested twice collects both weights, whichever side is taken).
std::vector<float> pathFeatureWeights(const tFeatureTable& features, const tInstance& instance,
                                      const tClassificationNode& root);

// The whole domain of every input feature narrowed by each decision on the instance's path in
// one tree.
tDichotomies pathDichotomies(const tFeatureTable& features, const tInstance& instance, const tClassificationNode& root);

// The explanation of one instance over a forest: the feature weights summed over the trees and
// the path dichotomies intersected over the trees (tree weights play no part). Without trees,
// zero weights and whole domains.
struct tForestExplanation {
    std::vector<float> weights;
    tDichotomies regions;
};
tForestExplanation explainInstance(const tFeatureTable& features, const tInstance& instance,
                                   const std::vector<tWeightedClassificationTree>& trees);

} // namespace koML
