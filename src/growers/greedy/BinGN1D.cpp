#include "growers/greedy/BinGN1D.h"

#include "growers/greedy/GreedyGrowth.h"

namespace koML {

BinGN1D::BinGN1D(tTreeSettings settings) : settings(settings) {}

std::unique_ptr<tPartitionNode<bool>> BinGN1D::grow(const LabeledDataSet<bool>& data) const {
    return growFrom(data.clone());
}

std::unique_ptr<tPartitionNode<bool>> BinGN1D::growFrom(std::unique_ptr<LabeledDataSet<bool>>&& data) const {
    std::unique_ptr<tPartitionNode<bool>> root = makePartitionLeaf(std::move(data));
    growNode(*root, 0);
    return root;
}

void BinGN1D::growNode(tPartitionNode<bool>& node, std::uint64_t depth) const {
    growGreedyTree(node, depth, settings, sampler, tStoredScore::classOneShare);
}

} // namespace koML
