/*
 * Classifies with one tree: the class weights of the leaf reached, or empty weights once root is
 * gone.
 */
#include "classifiers/TreeClassifier.h"
#include "core/Instances.h"

namespace koML {

template <class T>
tClassWeights TreeClassifier<T>::getDistribution(const tInstance& instance) const {
    if (!root) return tClassWeights();
    return getLeafAggregate(*this->features, instance, *root);
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(TreeClassifier)

} // namespace koML
