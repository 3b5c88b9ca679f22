#pragma once

#include "classifiers/Classifier.h"
#include "core/Instances.h"

#include <memory>

namespace koML {

// A classifier made of one compact tree (no tree weight), chiefly to score a single tree on rows.
// The builder may move `root` out again; the classifier then holds no tree and classifies nothing
// (an empty distribution, label 0 with NaN confidence) until it is destroyed.
template <class T>
class TreeClassifier : public Classifier<T> {
public:
    TreeClassifier(std::unique_ptr<tFeatureTable>&& features, std::unique_ptr<tClassificationNode>&& root)
        : Classifier<T>(std::move(features)), root(std::move(root)) {}

    tClassWeights getDistribution(const tInstance& instance) const override;

    std::unique_ptr<tClassificationNode> root;
};

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(TreeClassifier)

} // namespace koML
