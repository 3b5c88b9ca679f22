#pragma once

#include "trees/PartitionTree.h"
#include "core/Random.h"
#include "core/TreeSettings.h"
#include "growers/common/GreedySplitTables.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace koML {

// Features searched at a node: ceil(F * proportion) in single precision (0 for a proportion that
// is NaN or not above 0).
std::uint64_t featureSampleSize(std::size_t featureCount, float proportion);

// Every row position of a node: 0 .. n-1.
inline std::vector<std::size_t> allRowPositions(std::size_t n) {
    std::vector<std::size_t> positions(n);
    for (std::size_t i = 0; i < n; ++i) positions[i] = i;
    return positions;
}

// The growing frame of the classification tree growers. Every grower grows node by node from an
// explicit stack, first child completely before the second:
//   1. a node without classes stays a leaf; H is the node's class entropy (Growth::entropy);
//   2. it stays a leaf when depth >= max depth, when it holds no more rows than the desired leaf
//      size, or when H is not above 0;
//   3. the row positions its searches see (Growth::rowPositions), then ceil(F * feature proportion)
//      features drawn by the sampler;
//   4. each sampled feature's search (Growth::search) in sample order; the first candidate is the
//      best, a later one replaces it only with a strictly lower score (NaN never replaces);
//   5. the split stores Growth::storedScore (the information gain H - score for most growers), the
//      rows are partitioned by the greedy partition table, and the children take the states that
//      Growth::childStates hands them; a split that leaves a child without rows is not made and
//      the node stays a leaf (its child would repeat the node's search on the same rows);
//   6. without a candidate the node stays a leaf, unless Growth::retry asks for another attempt one
//      depth further down (steps 2 to 5 again with new draws).
//
// A Growth is the per-tree object of one grower:
//   using tNodeState = ...;  // what a node hands its children (moved along with the node)
//   void enter(const tNodeState&);
//   float entropy(const LabeledDataSet<T>&) const;
//   std::vector<std::size_t> rowPositions(const LabeledDataSet<T>&, const ReservoirSampler&) const;
//   std::optional<tSplitCandidate> search(const LabeledDataSet<T>&, std::size_t feature,
//                                         const std::vector<std::size_t>& positions) const;
//   float storedScore(const LabeledDataSet<T>&, float entropy, float candidateScore) const;
//   std::pair<tNodeState, tNodeState> childStates(const tNodeState&, const tPartitionSplit<T>&);
//   bool retry(const LabeledDataSet<T>&, const std::vector<std::size_t>& features);
// tStatelessGrowth gives the defaults of a grower that hands nothing to its children and never
// retries.
struct tStatelessGrowth {
    struct tNodeState {};
    void enter(const tNodeState&) {}
    template <class T>
    std::pair<tNodeState, tNodeState> childStates(const tNodeState&, const tPartitionSplit<T>&) {
        return {};
    }
    template <class T>
    bool retry(const LabeledDataSet<T>&, const std::vector<std::size_t>&) {
        return false;
    }
    template <class T>
    float storedScore(const LabeledDataSet<T>&, float entropy, float candidateScore) const {
        return entropy - candidateScore;
    }
};

// The shape every classification tree grower shares: its settings and empty sampler, grow (the root
// a leaf holding a copy of the view) and growFrom (the view itself), both growing the root at depth 0
// through Grower::growNode(node, depth). The grower changes nothing while growing, so one object
// grows trees on several threads at once.
template <class T, class Grower>
class FramedTreeGrower : public PartitionTreeGrower<T> {
public:
    explicit FramedTreeGrower(tTreeSettings settings) : settings(settings) {}

    // A new tree over a copy of the view (the view is only read).
    std::unique_ptr<tPartitionNode<T>> grow(const LabeledDataSet<T>& data) const override {
        return growFrom(data.clone());
    }
    // The same tree with the view itself as its root leaf.
    std::unique_ptr<tPartitionNode<T>> growFrom(std::unique_ptr<LabeledDataSet<T>>&& data) const override {
        std::unique_ptr<tPartitionNode<T>> root = makePartitionLeaf(std::move(data));
        static_cast<const Grower&>(*this).growNode(*root, 0);
        return root;
    }

    tTreeSettings settings;
    ReservoirSampler sampler;
};

// The best candidate of the sampled features: the first strictly lowest score wins.
template <class T, class Search>
std::optional<tSplitCandidate> bestSampledCandidate(const std::vector<std::size_t>& features, Search&& search) {
    std::optional<tSplitCandidate> best;
    for (std::size_t j : features) {
        std::optional<tSplitCandidate> candidate = search(j);
        if (candidate && (!best || candidate->score < best->score)) best = std::move(candidate);
    }
    return best;
}

// Grows the subtree below the leaf `start` (std::bad_variant_access when it is not a leaf) at
// `depth` in place.
template <class T, class Growth>
void growFramed(tPartitionNode<T>& start, std::uint64_t depth, typename Growth::tNodeState state,
                const tTreeSettings& settings, const ReservoirSampler& sampler, Growth& growth) {
    using tNodeState = typename Growth::tNodeState;
    struct tPending {
        tPartitionNode<T>* node;
        std::uint64_t depth;
        tNodeState state;
    };
    (void)std::get<2>(start); // the starting node must be a leaf
    std::vector<tPending> pending;
    pending.push_back({&start, depth, std::move(state)});
    while (!pending.empty()) {
        tPending current = std::move(pending.back());
        pending.pop_back();
        growth.enter(current.state);
        const LabeledDataSet<T>& view = *std::get<2>(*current.node);
        if (view.classCount() == 0) continue;
        const float entropy = growth.entropy(view);
        const std::size_t featureCount = view.data->inputs.size();
        const std::uint64_t featureCountToSample = featureSampleSize(featureCount, settings.featureProportion);
        for (std::uint64_t attempt = current.depth;; ++attempt) {
            if (attempt >= settings.maxDepth || view.size() <= settings.desiredLeafSize || !(entropy > 0.0f)) break;
            const std::vector<std::size_t> positions = growth.rowPositions(view, sampler);
            const std::vector<std::size_t> features = sampler.sample(featureCountToSample, featureCount);
            std::optional<tSplitCandidate> best = bestSampledCandidate<T>(
                features, [&](std::size_t j) { return growth.search(view, j, positions); });
            if (!best) {
                if (growth.retry(view, features)) continue;
                break;
            }
            const float score = growth.storedScore(view, entropy, best->score);
            const tDataTypeId type = view.data->inputs[best->featureIndex]->attributeData().dataType;
            std::unique_ptr<tPartitionSplit<T>> made = tGreedySplitTables<T>::partition[type](
                tPartitionInput<T>{&view, best->featureIndex, std::move(best->condition), score});
            // A split that sends every row to one side changes nothing: the child holding the rows
            // would search them again as the node did. The node stays a leaf instead.
            if (std::get<2>(*made->first)->size() == 0 || std::get<2>(*made->second)->size() == 0) break;
            *current.node = std::move(made); // frees the node's view
            tPartitionSplit<T>& split = *std::get<1>(*current.node);
            auto [firstState, secondState] = growth.childStates(current.state, split);
            pending.push_back({split.second.get(), attempt + 1, std::move(secondState)});
            pending.push_back({split.first.get(), attempt + 1, std::move(firstState)});
            break;
        }
    }
}

} // namespace koML
