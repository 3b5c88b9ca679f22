#pragma once

#include "core/Random.h"
#include "core/TreeSettings.h"
#include "regression/RegressionPartitionTree.h"
#include "regression/ValuedDataSet.h"
#include "core/Instances.h"

#include <cstdint>
#include <memory>

namespace koML {

// The regression tree-grower interface: turns a view into a new partition tree whose leaves hold
// the rows that reached them. The argument is only read. grow keeps nothing between calls, so one
// grower grows trees on several threads at once.
template <class R>
class IPartitionTreeRegGrower {
public:
    virtual ~IPartitionTreeRegGrower() = default;
    virtual std::unique_ptr<tRegressionPartitionNode<R>> grow(const ValuedDataSet<R>& data) const = 0;
};

// The common base of regression tree growers: the tree settings.
template <class R>
class PartitionTreeRegGrower : public IPartitionTreeRegGrower<R> {
public:
    explicit PartitionTreeRegGrower(tTreeSettings settings) : settings(settings) {}

    tTreeSettings settings;
};

// The randomised greedy regression tree grower. At every node that passes the stop tests (total
// weight below 2, depth at the maximum, rows not above the desired leaf size, sample variance not
// above 0) it samples ceil(F * feature proportion) input features, draws one random split per
// sampled feature (RdOrdRegSplitter / RdUnordRegSplitter), keeps the lowest score (the first of
// equal ones), stores the node's sample variance minus that score with the split and divides the
// rows (partitionRows). Children are grown first child first, with an explicit stack: any depth
// is safe.
template <class R>
class RdGreedyReg1D final : public PartitionTreeRegGrower<R> {
public:
    explicit RdGreedyReg1D(tTreeSettings settings) : PartitionTreeRegGrower<R>(settings) {}

    std::unique_ptr<tRegressionPartitionNode<R>> grow(const ValuedDataSet<R>& data) const override;
    // Grows the subtree of a leaf node at the given depth (the root has depth 0).
    void growNode(tRegressionPartitionNode<R>& node, std::uint64_t depth) const;

private:
    ReservoirSampler sampler;
};

TOVAN_EXTERN_CLASS_EACH_TARGET_TYPE(RdGreedyReg1D)

} // namespace koML
