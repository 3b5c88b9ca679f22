#include "growers/greedy/GreedyNarrow1D.h"

#include "growers/greedy/GreedyGrowth.h"

namespace koML {

template <class T>
GreedyNarrow1D<T>::GreedyNarrow1D(tTreeSettings settings) : settings(settings) {}

template <class T>
std::unique_ptr<tPartitionNode<T>> GreedyNarrow1D<T>::grow(const LabeledDataSet<T>& data) const {
    return growFrom(data.clone());
}

template <class T>
std::unique_ptr<tPartitionNode<T>> GreedyNarrow1D<T>::growFrom(std::unique_ptr<LabeledDataSet<T>>&& data) const {
    std::unique_ptr<tPartitionNode<T>> root = makePartitionLeaf(std::move(data));
    growNode(*root, 0);
    return root;
}

template <class T>
void GreedyNarrow1D<T>::growNode(tPartitionNode<T>& node, std::uint64_t depth) const {
    growGreedyTree(node, depth, settings, sampler, tStoredScore::informationGain);
}

template class GreedyNarrow1D<bool>;
template class GreedyNarrow1D<unsigned char>;
template class GreedyNarrow1D<unsigned short>;
template class GreedyNarrow1D<unsigned int>;
template class GreedyNarrow1D<unsigned long long>;

} // namespace koML
