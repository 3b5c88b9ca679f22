/*
 * Grows BinGN1D trees through the greedy growth and stores the class-one share with each split.
 */
#include "growers/greedy/BinGN1D.h"

#include "growers/common/GreedyGrowth.h"

namespace koML {

void BinGN1D::growNode(tPartitionNode<bool>& node, std::uint64_t depth) const {
    growGreedyTree(node, depth, settings, sampler, tStoredScore::classOneShare);
}

} // namespace koML
