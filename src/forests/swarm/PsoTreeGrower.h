#pragma once

#include "core/Instances.h"
#include "core/LabeledDataSet.h"
#include "core/Random.h"
#include "core/TreeSettings.h"
#include "forests/swarm/BoxTree.h"

#include <cstdint>
#include <memory>

namespace koML {

// The particle-swarm tree grower: grows a box tree from a labelled view. At every node that the
// stop rules let through it samples ceil(F × feature proportion) input features, lays out their
// search space (BoxSplit.h), runs a swarm of 32 particles (inertia 0.82, accelerations 1.82 and
// 1.82) for 100 sweeps maximising the box fitness, turns the global best position into a box, and
// splits the node's rows into outside and inside. The node stays a leaf unless both sides weigh
// more than 0. Stop rules: depth < max depth, more rows than the desired leaf size, and a class
// entropy above 0. Nodes are grown from an explicit stack, the outside subtree before the inside
// one, so any depth is safe. grow changes nothing in the grower and may run on several threads at
// once; every random draw comes from the calling thread's own state.
template <class T>
class PsoTreeGrower {
public:
    static constexpr std::size_t particleCount = 32;
    static constexpr float inertia = 0.82f;
    static constexpr float c1 = 1.82f;
    static constexpr float c2 = 1.82f;
    static constexpr unsigned sweeps = 100;

    explicit PsoTreeGrower(const tTreeSettings& settings) : settings(settings) {}

    // The tree of a copy of the view (the view is only read).
    std::unique_ptr<tBoxNode> grow(const LabeledDataSet<T>& view) const;
    // The same from a view the caller gives up, which saves the copy; the view is freed.
    std::unique_ptr<tBoxNode> growFrom(std::unique_ptr<LabeledDataSet<T>>&& view) const;
    // Grows the subtree below `node`, a leaf on entry, from its view at `depth` (the root has 0).
    void growNode(tBoxNode& node, std::unique_ptr<LabeledDataSet<T>> view, std::uint64_t depth) const;

    tTreeSettings settings;
    ReservoirSampler sampler;

private:
    struct tChildren {
        std::unique_ptr<LabeledDataSet<T>> outside;
        std::unique_ptr<LabeledDataSet<T>> inside;
    };
    // Searches a box for the leaf `node` and makes it a split with two leaves when the rules allow
    // it; returns the children's views then (empty pointers when the node stays a leaf).
    tChildren splitNode(tBoxNode& node, const LabeledDataSet<T>& view, std::uint64_t depth) const;
};

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(PsoTreeGrower)

} // namespace koML
