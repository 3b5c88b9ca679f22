#pragma once

#include "core/Instances.h"
#include "trees/PartitionTree.h"
#include "core/Random.h"
#include "core/TreeSettings.h"
#include "growers/common/GrowingFrame.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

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

// The growth of the greedy growers: grows the subtree below the leaf `node` (std::bad_variant_access
// when it is not a leaf) at `depth` in place with the growing frame (GrowingFrame.h): node entropy
// with shares w_c / W, a sorted row sample of rowSampleSize rows, the searches of
// tGreedySplitTables<T>.
template <class T>
void growGreedyTree(tPartitionNode<T>& node, std::uint64_t depth, const tTreeSettings& settings,
                    const ReservoirSampler& sampler, tStoredScore stored);

// The greedy growers' row sample of a node: rowSampleSize positions drawn by the sampler, sorted.
template <class T>
std::vector<std::size_t> sortedRowSample(const LabeledDataSet<T>& view, const ReservoirSampler& sampler);

// The greedy split search of one feature at a node: the ordered table of tGreedySplitTables<T> when
// the feature's attribute is ordered, else the unordered one, at the attribute's data type id.
template <class T>
std::optional<tSplitCandidate> searchGreedy(const LabeledDataSet<T>& view, std::size_t feature,
                                            const std::vector<std::size_t>& positions);

TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(growGreedyTree)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(sortedRowSample)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(searchGreedy)

} // namespace koML
