#pragma once

#include "core/PartitionTree.h"
#include "core/Random.h"
#include "core/TreeSettings.h"
#include "growers/greedy/GreedySplitTables.h"

#include <cstddef>
#include <cstdint>

namespace koML {

// What a greedy grower stores with each split.
enum class tStoredScore {
    informationGain, // node entropy minus the chosen candidate's score, in bits
    classOneShare,   // class weight of class 1 over the node's total weight
};

// Rows a node's split searches sample: ceil((p * 1536.64) * (1 - p)) in single precision, with
// p the smallest class share among the classes of positive weight (at most 385). 0 when no class
// has positive weight.
std::uint64_t rowSampleSize(const float* classWeights, std::size_t classCount, float total);
// Features searched at a node: ceil(F * proportion) in single precision (0 for a proportion that
// is NaN or not above 0).
std::uint64_t featureSampleSize(std::size_t featureCount, float proportion);

// The growth of the greedy growers: grows the subtree below the leaf `node` (std::bad_variant_access
// when it is not a leaf) at `depth` in place, node by node from an explicit stack, first child
// before second, through the dispatch of tGreedySplitTables<T>.
template <class T>
void growGreedyTree(tPartitionNode<T>& node, std::uint64_t depth, const tTreeSettings& settings,
                    const ReservoirSampler& sampler, tStoredScore stored);

extern template void growGreedyTree<bool>(tPartitionNode<bool>&, std::uint64_t, const tTreeSettings&,
                                          const ReservoirSampler&, tStoredScore);
extern template void growGreedyTree<unsigned char>(tPartitionNode<unsigned char>&, std::uint64_t,
                                                   const tTreeSettings&, const ReservoirSampler&, tStoredScore);
extern template void growGreedyTree<unsigned short>(tPartitionNode<unsigned short>&, std::uint64_t,
                                                    const tTreeSettings&, const ReservoirSampler&, tStoredScore);
extern template void growGreedyTree<unsigned int>(tPartitionNode<unsigned int>&, std::uint64_t,
                                                  const tTreeSettings&, const ReservoirSampler&, tStoredScore);
extern template void growGreedyTree<unsigned long long>(tPartitionNode<unsigned long long>&, std::uint64_t,
                                                        const tTreeSettings&, const ReservoirSampler&,
                                                        tStoredScore);

} // namespace koML
