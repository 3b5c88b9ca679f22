/*
 * Grows greedy classification trees depth first from an explicit stack of pending leaves.
 * splitNode takes each popped leaf and applies the stop rules. It then samples rows by the
 * smallest class share and features by the set proportion, and takes the lowest-scoring candidate
 * from tGreedySplitTables. Finally it replaces the leaf with the partitioned split, whose two
 * children are pushed. The stored score follows tStoredScore.
 */
#include "growers/greedy/GreedyGrowth.h"

#include "growers/greedy/SplitScore.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>
#include <vector>

namespace koML {

// For example, weights {0, 3, 1} over a total of 4 skip the absent class, so p = 0.25; 0.25 *
// 1536.64 = 384.16, times 0.75 gives 288.12, so 289 rows. p = 0.5 gives 384.16, which is the cap
// of 385.
std::uint64_t rowSampleSize(const float* classWeights, std::size_t classCount, float total) {
    // The smallest share among the classes present: a class absent from the node must not stop
    // a node of three or more classes from being split.
    float smallest = 0.0f;
    bool found = false;
    for (std::size_t c = 0; c < classCount; ++c) {
        if (classWeights[c] > 0.0f && (!found || classWeights[c] < smallest)) {
            smallest = classWeights[c];
            found = true;
        }
    }
    if (!found) return 0;
    const float p = smallest / total;
    return clampToCount(std::ceil((p * 1536.64f) * (1.0f - p)));
}

// For example, 7 features at proportion 0.5 give 3.5, rounded up to 4.
std::uint64_t featureSampleSize(std::size_t featureCount, float proportion) {
    return clampToCount(std::ceil(static_cast<float>(featureCount) * proportion));
}

namespace {

template <class T>
struct tPendingNode {
    tPartitionNode<T>* node;
    std::uint64_t depth;
};

// The best candidate of the sampled features at a node: the first strictly lowest score wins.
template <class T>
std::optional<tSplitCandidate> bestCandidate(const LabeledDataSet<T>& view, const std::vector<std::size_t>& positions,
                                             const std::vector<std::size_t>& features) {
    std::optional<tSplitCandidate> best;
    for (std::size_t j : features) {
        const Attribute& attribute = view.data->inputs[j]->attributeData();
        const tSplitSearchTable<T>& table =
            attribute.ordered ? tGreedySplitTables<T>::ordered : tGreedySplitTables<T>::unordered;
        std::optional<tSplitCandidate> candidate = table[attribute.dataType](tSplitterInput<T>{&view, j, &positions});
        // The strict comparison keeps the earliest feature in sample order on ties.
        if (candidate && (!best || candidate->score < best->score)) best = std::move(candidate);
    }
    return best;
}

// Splits the leaf `node` when the stop rules allow it and a feature offers a split; true when
// the node became a split.
template <class T>
bool splitNode(tPartitionNode<T>& node, std::uint64_t depth, const tTreeSettings& settings,
               const ReservoirSampler& sampler, tStoredScore stored) {
    const LabeledDataSet<T>& view = *std::get<2>(node);
    const std::size_t classCount = view.classCount();
    if (classCount == 0) return false;
    const float total = view.total();
    const float entropy = entropyOfWeights(view.classWeights(), classCount, total);
    if (depth >= settings.maxDepth) return false;
    if (view.size() <= settings.desiredLeafSize) return false;
    // The negated test stops on a NaN entropy as well as on zero.
    if (!(entropy > 0.0f)) return false;

    std::vector<std::size_t> positions =
        sampler.sample(rowSampleSize(view.classWeights(), classCount, total), view.size());
    // Sorting makes the searches visit the sampled rows in ascending position order.
    std::sort(positions.begin(), positions.end());
    const std::vector<std::size_t> features =
        sampler.sample(featureSampleSize(view.data->inputs.size(), settings.featureProportion), view.data->inputs.size());

    std::optional<tSplitCandidate> best = bestCandidate(view, positions, features);
    if (!best) return false;

    // With classOneShare, a class-1 weight of 3 out of 4 stores 0.75, whatever the candidate's
    // score.
    const float score = stored == tStoredScore::informationGain ? entropy - best->score
                                                                : view.classWeight(1) / total;
    const tDataTypeId type = view.data->inputs[best->featureIndex]->attributeData().dataType;
    // The condition is moved out of best, so best->condition must not be read afterwards.
    std::unique_ptr<tPartitionSplit<T>> split = tGreedySplitTables<T>::partition[type](
        tPartitionInput<T>{&view, best->featureIndex, std::move(best->condition), score});
    // view points into this leaf, so nothing may read it after the assignment.
    node = std::move(split); // frees the node's view
    return true;
}

} // namespace

template <class T>
void growGreedyTree(tPartitionNode<T>& node, std::uint64_t depth, const tTreeSettings& settings,
                    const ReservoirSampler& sampler, tStoredScore stored) {
    (void)std::get<2>(node); // the starting node must be a leaf
    std::vector<tPendingNode<T>> pending{{&node, depth}};
    while (!pending.empty()) {
        const tPendingNode<T> current = pending.back();
        pending.pop_back();
        if (!splitNode(*current.node, current.depth, settings, sampler, stored)) continue;
        tPartitionSplit<T>& split = *std::get<1>(*current.node);
        // The second child is pushed first, so the first child is popped and grown before it.
        pending.push_back({split.second.get(), current.depth + 1});
        pending.push_back({split.first.get(), current.depth + 1});
    }
}

template void growGreedyTree<bool>(tPartitionNode<bool>&, std::uint64_t, const tTreeSettings&, const ReservoirSampler&,
                                   tStoredScore);
template void growGreedyTree<unsigned char>(tPartitionNode<unsigned char>&, std::uint64_t, const tTreeSettings&,
                                            const ReservoirSampler&, tStoredScore);
template void growGreedyTree<unsigned short>(tPartitionNode<unsigned short>&, std::uint64_t, const tTreeSettings&,
                                             const ReservoirSampler&, tStoredScore);
template void growGreedyTree<unsigned int>(tPartitionNode<unsigned int>&, std::uint64_t, const tTreeSettings&,
                                           const ReservoirSampler&, tStoredScore);
template void growGreedyTree<unsigned long long>(tPartitionNode<unsigned long long>&, std::uint64_t,
                                                 const tTreeSettings&, const ReservoirSampler&, tStoredScore);

} // namespace koML
