#include "trees/PartitionTree.h"

#include "trees/TreeRelease.h"

namespace koML {

template <class T>
tPartitionSplit<T>::tPartitionSplit(std::size_t featureIndex, SplitCondition condition, float score,
                                    std::unique_ptr<tPartitionNode<T>> first, std::unique_ptr<tPartitionNode<T>> second)
    : featureIndex(featureIndex), condition(std::move(condition)), score(score), first(std::move(first)),
      second(std::move(second)) {}

template <class T>
tPartitionSplit<T>::~tPartitionSplit() {
    releaseSubtrees(first, second);
}

template <class T>
std::unique_ptr<tPartitionNode<T>> makePartitionLeaf(std::unique_ptr<LabeledDataSet<T>>&& view) {
    return std::make_unique<tPartitionNode<T>>(std::in_place_index<2>, std::move(view));
}

template <class T>
std::unique_ptr<tPartitionSplit<T>> makePartitionSplit(const tSplitCandidate& candidate,
                                                       std::unique_ptr<tPartitionNode<T>>&& first,
                                                       std::unique_ptr<tPartitionNode<T>>&& second) {
    return std::make_unique<tPartitionSplit<T>>(candidate.featureIndex, candidate.condition, candidate.score,
                                                std::move(first), std::move(second));
}

template <class T>
void deletePartitionNode(std::unique_ptr<tPartitionNode<T>> node) {
    node.reset();
}

#define TOVAN_CORE_PARTITION_INSTANCE(T)                                                                       \
    template struct tPartitionSplit<T>;                                                                       \
    template class PartitionTreeGrower<T>;                                                                    \
    template std::unique_ptr<tPartitionNode<T>> makePartitionLeaf<T>(std::unique_ptr<LabeledDataSet<T>>&&);   \
    template std::unique_ptr<tPartitionSplit<T>> makePartitionSplit<T>(                                       \
        const tSplitCandidate&, std::unique_ptr<tPartitionNode<T>>&&, std::unique_ptr<tPartitionNode<T>>&&);  \
    template void deletePartitionNode<T>(std::unique_ptr<tPartitionNode<T>>);
TOVAN_CORE_PARTITION_INSTANCE(bool)
TOVAN_CORE_PARTITION_INSTANCE(unsigned char)
TOVAN_CORE_PARTITION_INSTANCE(unsigned short)
TOVAN_CORE_PARTITION_INSTANCE(unsigned int)
TOVAN_CORE_PARTITION_INSTANCE(unsigned long long)
#undef TOVAN_CORE_PARTITION_INSTANCE

} // namespace koML
