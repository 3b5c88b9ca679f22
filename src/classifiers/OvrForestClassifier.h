#pragma once

#include "classifiers/Classifier.h"

#include <memory>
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

    std::vector<std::unique_ptr<Classifier<bool>>> classifiers;
};

// A new OvrForestClassifier holding the table and the sub-classifiers in the given order (both
// moved in).
template <class T>
std::unique_ptr<Classifier<T>> makeOvrForestClassifier(std::unique_ptr<tFeatureTable>&& features,
                                                       std::vector<std::unique_ptr<Classifier<bool>>>&& classifiers);

#define TOVAN_OVR_CLASSIFIER_EXTERN(T)                                                \
    extern template class OvrForestClassifier<T>;                                    \
    extern template std::unique_ptr<Classifier<T>> makeOvrForestClassifier<T>(       \
        std::unique_ptr<tFeatureTable>&&, std::vector<std::unique_ptr<Classifier<bool>>>&&);
TOVAN_OVR_CLASSIFIER_EXTERN(bool)
TOVAN_OVR_CLASSIFIER_EXTERN(unsigned char)
TOVAN_OVR_CLASSIFIER_EXTERN(unsigned short)
TOVAN_OVR_CLASSIFIER_EXTERN(unsigned int)
TOVAN_OVR_CLASSIFIER_EXTERN(unsigned long long)
#undef TOVAN_OVR_CLASSIFIER_EXTERN

} // namespace koML
