/*
 * The forest's distribution sums, tree by tree, each box tree's weight times the class weights of
 * the leaf the instance reaches.
 */
#include "forests/swarm/HighForestClassifier.h"
#include "core/Instances.h"

namespace koML {

template <class T>
tClassWeights HighForestClassifier<T>::getDistribution(const tInstance& instance) const {
    tClassWeights result;
    for (std::size_t i = 0; i < trees.size(); ++i)
        addWeightedLeaf(result, reachedBoxLeaf(*this->features, instance, *trees[i].root), trees[i].weight, i == 0);
    return result;
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(HighForestClassifier)

} // namespace koML
