/*
 * Grows one box tree per call. At each node, a particle swarm searches a box over a random feature
 * sample, and the best box becomes a split whose rows fill two child views. growNode keeps an
 * explicit stack of pending nodes instead of recursing. splitNode either turns a leaf into a split
 * with fresh leaves and returns the children's views, or leaves the node untouched and returns
 * empty children. Every node begins as a leaf carrying its rows' class weights, so the tree is
 * complete at every step of growth.
 */
#include "forests/swarm/PsoTreeGrower.h"

#include "core/FeatureTable.h"
#include "core/Instances.h"
#include "core/Terminal.h"
#include "forests/swarm/BoxSplit.h"
#include "forests/swarm/ParticleSwarm.h"
#include "growers/common/GreedyGrowth.h"
#include "growers/common/SplitScore.h"

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace koML {

namespace {

// The search space of a node's feature sample: one lower and one upper bound per coordinate
// (IAttribute::appendBounds), padded with zeros to whole blocks of four, which the swarm reads.
struct tSearchSpace {
    std::vector<float> lower;
    std::vector<float> upper;
    std::uint32_t dimensions = 0;
};

tSearchSpace searchSpace(const tBoxBuilderContext& box) {
    tSearchSpace space;
    // One slot per sampled feature is only a first guess, since appendBounds may add several
    // coordinates for a feature.
    space.lower.reserve(box.sample->size());
    space.upper.reserve(box.sample->size());
    for (std::size_t f : *box.sample) box.features->attributes.at(f)->appendBounds(space.lower, space.upper);
    const std::size_t dimensions = space.lower.size();
    // A swarm's arrays hold fewer than 2^32 coordinates; only absurd metadata comes near.
    if (dimensions > std::numeric_limits<std::uint32_t>::max() - DynamicArray::lanes)
        koTerminal::exitProgram("The search space of a box has too many dimensions: " + std::to_string(dimensions));
    space.dimensions = static_cast<std::uint32_t>(dimensions);
    // Rounds up to whole blocks: 5 dimensions pad to 8, and 8 stay 8.
    const std::size_t padded = (dimensions + DynamicArray::lanes - 1) / DynamicArray::lanes * DynamicArray::lanes;
    // The zero padding gives the mapped bound arrays the blockCount × 4 floats that moveBlock
    // reads. With L = U = 0, those lanes end at 0.
    space.lower.resize(padded, 0.0f);
    space.upper.resize(padded, 0.0f);
    return space;
}

} // namespace

template <class T>
std::unique_ptr<tBoxNode> PsoTreeGrower<T>::grow(const LabeledDataSet<T>& view) const {
    // grow works on a copy, so the caller's view is left as it was.
    return growFrom(view.clone());
}

template <class T>
std::unique_ptr<tBoxNode> PsoTreeGrower<T>::growFrom(std::unique_ptr<LabeledDataSet<T>>&& view) const {
    // The root starts as a leaf of all the view's class weights, so a node that never splits is
    // already a finished leaf.
    std::unique_ptr<tBoxNode> root = makeBoxLeaf(view->classCount(), view->classWeights());
    growNode(*root, std::move(view), 0);
    return root;
}

template <class T>
void PsoTreeGrower<T>::growNode(tBoxNode& node, std::unique_ptr<LabeledDataSet<T>> view, std::uint64_t depth) const {
    struct tPending {
        tBoxNode* node;
        std::unique_ptr<LabeledDataSet<T>> view;
        std::uint64_t depth;
    };
    std::vector<tPending> pending;
    pending.push_back(tPending{&node, std::move(view), depth});
    while (!pending.empty()) {
        tPending current = std::move(pending.back());
        pending.pop_back();
        tChildren children = splitNode(*current.node, *current.view, current.depth);
        // The parent's view is dropped once its rows are split, so only views still pending stay
        // in memory.
        current.view.reset();
        // Empty children mean splitNode left the node a leaf.
        if (!children.outside) continue;
        tBoxSplit& split = *std::get<1>(*current.node);
        // Last in, first out: the outside subtree is grown before the inside one.
        pending.push_back(tPending{split.inside.get(), std::move(children.inside), current.depth + 1});
        pending.push_back(tPending{split.outside.get(), std::move(children.outside), current.depth + 1});
    }
}

template <class T>
typename PsoTreeGrower<T>::tChildren PsoTreeGrower<T>::splitNode(tBoxNode& node, const LabeledDataSet<T>& view,
                                                                  std::uint64_t depth) const {
    const std::size_t classCount = view.classCount();
    // Without classes there is no entropy to reduce, so the node stays a leaf.
    if (classCount == 0) return {};
    const float entropy = entropyOfWeightsByReciprocal(view.classWeights(), classCount, view.total());
    // The node stays a leaf at max depth, when it has no more rows than desiredLeafSize, or when
    // it is pure. A NaN entropy also stops it, since the comparison fails.
    if (!(depth < settings.maxDepth && view.size() > settings.desiredLeafSize && entropy > 0.0f)) return {};

    const std::unique_ptr<tFeatureTable> features = makeFeatureTable(*view.data);
    const std::vector<tWeightedIndex>& rows = view.rows();
    std::vector<std::size_t> labels;
    labels.reserve(rows.size());
    // labels[r] belongs to rows[r], in the same order that the fitness context reads them.
    for (const tWeightedIndex& row : rows) labels.push_back(static_cast<std::size_t>(view.label(row.row)));
    const std::size_t featureCount = view.data->inputs.size();
    const std::vector<std::size_t> sample =
        sampler.sample(featureSampleSize(featureCount, settings.featureProportion), featureCount);

    // The swarm's search for the box of best fitness.
    const tBoxBuilderContext box{&sample, features.get()};
    tSearchSpace space = searchSpace(box);
    tBoxFitnessContext context(box, *view.data, rows, std::move(labels), classCount, view.total());
    auto fitness = [&context](const DynamicArray& position) { return context.fitness(position); };
    // The bound arrays are mapped onto space's vectors, which outlive the swarm in this scope and
    // hold whole padded blocks.
    ParticleSwarm swarm(particleCount, DynamicArray(space.lower.data(), space.dimensions),
                        DynamicArray(space.upper.data(), space.dimensions), swarmFitnessOf(fitness), inertia, c1, c2);
    for (unsigned s = 0; s < sweeps; ++s) swarm.iterate();
    // Only the global best position becomes the split; particles' own bests are not used.
    std::vector<tBoxCondition> conditions = makeBoxSplit(box, swarm.globalBestPosition());

    // Every row of the node to the side of the box it falls on.
    const std::vector<unsigned char>& inside = context.insideFlags(conditions);
    std::size_t insideCount = 0;
    for (unsigned char flag : inside) insideCount += flag;
    tChildren children{std::make_unique<LabeledDataSet<T>>(view.data, classCount),
                       std::make_unique<LabeledDataSet<T>>(view.data, classCount)};
    children.outside->reserve(rows.size() - insideCount);
    children.inside->reserve(insideCount);
    for (std::size_t r = 0; r < rows.size(); ++r) (inside[r] ? children.inside : children.outside)->addRow(rows[r]);
    // A box that takes all or none of the weight is no split: the node stays a leaf, and both
    // child views are discarded.
    if (!(children.outside->total() > 0.0f && children.inside->total() > 0.0f)) return {};

    // The leaf is replaced in place by a split whose two children are leaves holding their own
    // rows' class weights.
    node.emplace<1>(std::make_unique<tBoxSplit>(
        std::move(conditions), makeBoxLeaf(classCount, children.outside->classWeights()),
        makeBoxLeaf(classCount, children.inside->classWeights())));
    // The returned views go onto growNode's stack, and growNode grows each child from them.
    return children;
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(PsoTreeGrower)

} // namespace koML
