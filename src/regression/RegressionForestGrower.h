#pragma once

#include "core/ForestSettings.h"
#include "regression/RdGreedyReg1D.h"
#include "regression/RegressionTree.h"
#include "regression/ValuedDataSet.h"

#include <memory>
#include <utility>
#include <vector>

namespace koML {

// The regression forest-grower interface: grows a forest on a view (only read; every tree works on
// its own copy) and returns the trees in the order they were finished.
template <class R>
class IRegressionForestGrower {
public:
    virtual ~IRegressionForestGrower() = default;
    virtual std::vector<tWeightedRegressionTree<R>> getRegressionForest(ValuedDataSet<R>& data) = 0;
};

// The state of every regression forest grower: the forest settings and the owned tree grower.
template <class R>
class RegressionForestGrower : public IRegressionForestGrower<R> {
public:
    RegressionForestGrower(tForestSettings settings, std::unique_ptr<IPartitionTreeRegGrower<R>> treeGrower)
        : settings(settings), treeGrower(std::move(treeGrower)) {}

    tForestSettings settings;
    std::unique_ptr<IPartitionTreeRegGrower<R>> treeGrower;
};

} // namespace koML
