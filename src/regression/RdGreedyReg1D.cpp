#include "regression/RdGreedyReg1D.h"

#include "core/Attribute.h"
#include "regression/RegressionPartition.h"
#include "regression/RegressionSplitters.h"
#include "core/Instances.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace koML {

namespace {

// ceil(F * proportion) in single precision, clamped to [0, F] before it becomes a count.
std::uint64_t sampledFeatureCount(std::size_t featureCount, float proportion) {
    const float k = std::ceil(static_cast<float>(featureCount) * proportion);
    if (!(k > 0.0f)) return 0;
    if (k >= static_cast<float>(featureCount)) return featureCount;
    return static_cast<std::uint64_t>(k);
}

} // namespace

template <class R>
std::unique_ptr<tRegressionPartitionNode<R>> RdGreedyReg1D<R>::grow(const ValuedDataSet<R>& data) const {
    auto root = makeRegressionPartitionLeaf<R>(std::make_unique<ValuedDataSet<R>>(data));
    growNode(*root, 0);
    return root;
}

template <class R>
void RdGreedyReg1D<R>::growNode(tRegressionPartitionNode<R>& start, std::uint64_t startDepth) const {
    const auto& ordered = orderedRegressionSearchTable<R>();
    const auto& unordered = unorderedRegressionSearchTable<R>();
    const auto& partitions = regressionPartitionTable<R>();

    // Depth-first with an explicit stack, first child before second, so the random draws happen in
    // the same node order as a recursion would make them.
    std::vector<std::pair<tRegressionPartitionNode<R>*, std::uint64_t>> pending{{&start, startDepth}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        const ValuedDataSet<R>& data = *std::get<2>(*node);

        if (data.totalWeight < 2.0f) continue;
        if (depth >= this->settings.maxDepth) continue;
        const float impurity = data.sampleVariance();
        if (this->settings.desiredLeafSize >= data.rows.size()) continue;
        if (!(impurity > 0.0f)) continue;

        const std::vector<const Feature*>& inputs = data.features->inputs;
        const std::vector<std::size_t> sampled =
            sampler.sample(sampledFeatureCount(inputs.size(), this->settings.featureProportion), inputs.size());
        std::optional<tSplitCandidate> best;
        for (const std::size_t i : sampled) {
            const Attribute& attribute = inputs[i]->attributeData();
            const auto& table = attribute.ordered ? ordered : unordered;
            std::optional<tSplitCandidate> candidate = table[attribute.dataType](data, i);
            // Strictly lower replaces: the first of equal scores stays, and a NaN never wins.
            if (candidate && (!best || best->score > candidate->score)) best = std::move(candidate);
        }
        if (!best) continue;

        const tDataTypeId type = inputs[best->featureIndex]->attributeData().dataType;
        std::unique_ptr<tRegressionPartitionSplit<R>> split = partitions[type](tRegressionPartitionInput<R>{
            &data, best->featureIndex, std::move(best->condition), impurity - best->score});
        tRegressionPartitionSplit<R>& made = *split;
        *node = std::move(split); // releases the node's own view; its rows now live in the children
        pending.emplace_back(made.second.get(), depth + 1);
        pending.emplace_back(made.first.get(), depth + 1);
    }
}

TOVAN_INSTANTIATE_CLASS_EACH_TARGET_TYPE(RdGreedyReg1D)

} // namespace koML
