#include "growers/greedy/GreedyNarrow1D.h"

#include "growers/common/GreedyGrowth.h"

namespace koML {

template <class T>
void GreedyNarrow1D<T>::growNode(tPartitionNode<T>& node, std::uint64_t depth) const {
    growGreedyTree(node, depth, this->settings, this->sampler, tStoredScore::informationGain);
}

template class GreedyNarrow1D<bool>;
template class GreedyNarrow1D<unsigned char>;
template class GreedyNarrow1D<unsigned short>;
template class GreedyNarrow1D<unsigned int>;
template class GreedyNarrow1D<unsigned long long>;

} // namespace koML
