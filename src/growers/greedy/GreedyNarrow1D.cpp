/*
 * Grows GreedyNarrow1D trees by passing each node to the shared greedy growth, which stores
 * information gain with every split.
 */
#include "growers/greedy/GreedyNarrow1D.h"

#include "core/Instances.h"
#include "growers/common/GreedyGrowth.h"

namespace koML {

template <class T>
void GreedyNarrow1D<T>::growNode(tPartitionNode<T>& node, std::uint64_t depth) const {
    growGreedyTree(node, depth, this->settings, this->sampler, tStoredScore::informationGain);
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(GreedyNarrow1D)

} // namespace koML
