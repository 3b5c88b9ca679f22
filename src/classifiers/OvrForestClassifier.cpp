#include "classifiers/OvrForestClassifier.h"

namespace koML {

template <class T>
tClassWeights OvrForestClassifier<T>::getDistribution(const tInstance& instance) const {
    tClassWeights result(0.0f, classifiers.size());
    for (std::size_t i = 0; i < classifiers.size(); ++i) {
        if (!classifiers[i]) continue;
        const tClassWeights vote = classifiers[i]->getDistribution(instance);
        // A sub-classifier without a "true" entry (not two-class) votes nothing for its class.
        if (vote.size() > 1) result[i] = vote[1];
    }
    return result;
}

template <class T>
std::unique_ptr<Classifier<T>> makeOvrForestClassifier(std::unique_ptr<tFeatureTable>&& features,
                                                       std::vector<std::unique_ptr<Classifier<bool>>>&& classifiers) {
    return std::make_unique<OvrForestClassifier<T>>(std::move(features), std::move(classifiers));
}

#define TOVAN_OVR_CLASSIFIER_INSTANCE(T)                                                       \
    template class OvrForestClassifier<T>;                                                    \
    template std::unique_ptr<Classifier<T>> makeOvrForestClassifier<T>(std::unique_ptr<tFeatureTable>&&, \
                                                                       std::vector<std::unique_ptr<Classifier<bool>>>&&);
TOVAN_OVR_CLASSIFIER_INSTANCE(bool)
TOVAN_OVR_CLASSIFIER_INSTANCE(unsigned char)
TOVAN_OVR_CLASSIFIER_INSTANCE(unsigned short)
TOVAN_OVR_CLASSIFIER_INSTANCE(unsigned int)
TOVAN_OVR_CLASSIFIER_INSTANCE(unsigned long long)

} // namespace koML
