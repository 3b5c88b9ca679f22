#include "classifiers/TreeClassifier.h"

namespace koML {

template <class T>
tClassWeights TreeClassifier<T>::getDistribution(const tInstance& instance) const {
    if (!root) return tClassWeights();
    return getLeafAggregate(*this->features, instance, *root);
}

template <class T>
std::pair<T, float> TreeClassifier<T>::predict(const tInstance& instance) const {
    return predictFromDistribution<T>(getDistribution(instance));
}

template class TreeClassifier<bool>;
template class TreeClassifier<unsigned char>;
template class TreeClassifier<unsigned short>;
template class TreeClassifier<unsigned int>;
template class TreeClassifier<unsigned long long>;

} // namespace koML
