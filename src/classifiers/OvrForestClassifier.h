#pragma once

#include "classifiers/Classifier.h"
#include "core/Instances.h"

#include <memory>
#include <string>
#include <vector>

namespace koML {

// One-vs-rest: one two-class classifier per class, classifier i telling class i (true) from all
// other classes (false). The class weight of class i is entry 1 (true) of classifier i's
// distribution; entry 0 is ignored and nothing is normalised. The number of classes is the number
// of sub-classifiers. The sub-classifiers use the same input features, in the same order, so the
// instance is passed to them unchanged. Fields are open to the model store.
template <class T>
class OvrForestClassifier : public Classifier<T> {
public:
    OvrForestClassifier(std::unique_ptr<tFeatureTable>&& features,
                        std::vector<std::unique_ptr<Classifier<bool>>>&& classifiers)
        : Classifier<T>(std::move(features)), classifiers(std::move(classifiers)) {}

    tClassWeights getDistribution(const tInstance& instance) const override;
    // Unfit when one sub-classifier's tree weights are not all finite numbers, or when none of them
    // has total weight (judgeReductionWeights): one without weight adds zeros, and the others decide.
    tWeightJudgement judgeWeightsForPrediction() const override;

    std::vector<std::unique_ptr<Classifier<bool>>> classifiers;
};

// A new OvrForestClassifier holding the table and the sub-classifiers in the given order (both
// moved in).
template <class T>
std::unique_ptr<Classifier<T>> makeOvrForestClassifier(std::unique_ptr<tFeatureTable>&& features,
                                                       std::vector<std::unique_ptr<Classifier<bool>>>&& classifiers);

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(OvrForestClassifier)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(makeOvrForestClassifier)

} // namespace koML
