#include "classifiers/TreeClassifier.h"

namespace koML {

template <class T>
tClassWeights TreeClassifier<T>::getDistribution(const tInstance& instance) const {
    if (!root) return tClassWeights();
    return getLeafAggregate(*this->features, instance, *root);
}

template class TreeClassifier<bool>;
template class TreeClassifier<unsigned char>;
template class TreeClassifier<unsigned short>;
template class TreeClassifier<unsigned int>;
template class TreeClassifier<unsigned long long>;

} // namespace koML
