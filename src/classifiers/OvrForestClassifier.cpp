/*
 * Computes one-vs-rest class weights: class i takes only the "true" entry of classifier i. Fitness
 * is judged on the sub-classifiers' weights.
 */
#include "classifiers/OvrForestClassifier.h"
#include "core/Instances.h"

namespace koML {

template <class T>
tClassWeights OvrForestClassifier<T>::getDistribution(const tInstance& instance) const {
    // One entry per sub-classifier, all starting at 0.
    tClassWeights result(0.0f, classifiers.size());
    for (std::size_t i = 0; i < classifiers.size(); ++i) {
        // A null sub-classifier leaves its class at 0.
        if (!classifiers[i]) continue;
        const tClassWeights vote = classifiers[i]->getDistribution(instance);
        // A sub-classifier without a "true" entry (not two-class) votes nothing for its class.
        if (vote.size() > 1) result[i] = vote[1];
    }
    return result;
}

template <class T>
tWeightJudgement OvrForestClassifier<T>::judgeWeightsForPrediction() const {
    return judgeReductionWeights(classifiers, "one-vs-rest");
}

template <class T>
std::unique_ptr<Classifier<T>> makeOvrForestClassifier(std::unique_ptr<tFeatureTable>&& features,
                                                       std::vector<std::unique_ptr<Classifier<bool>>>&& classifiers) {
    // The sub-classifiers' order sets which class each one answers for.
    return std::make_unique<OvrForestClassifier<T>>(std::move(features), std::move(classifiers));
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(OvrForestClassifier)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(makeOvrForestClassifier)

} // namespace koML
