#include "forests/swarm/HighForestClassifier.h"

namespace koML {

template <class T>
tClassWeights HighForestClassifier<T>::getDistribution(const tInstance& instance) const {
    tClassWeights result;
    for (std::size_t i = 0; i < trees.size(); ++i)
        addWeightedLeaf(result, reachedBoxLeaf(*this->features, instance, *trees[i].root), trees[i].weight, i == 0);
    return result;
}

#define TOVAN_HIGH_FOREST_CLASSIFIER_INSTANCE(T) template class HighForestClassifier<T>;
TOVAN_EACH_LABEL_TYPE(TOVAN_HIGH_FOREST_CLASSIFIER_INSTANCE)
#undef TOVAN_HIGH_FOREST_CLASSIFIER_INSTANCE

} // namespace koML
