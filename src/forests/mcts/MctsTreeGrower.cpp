#include "forests/mcts/MctsTreeGrower.h"

#include "growers/common/GreedySplitTables.h"
#include "growers/common/GrowingFrame.h"
#include "growers/common/SplitScore.h"
#include "growers/simple_random/RandomSplitTables.h"
#include "core/Instances.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <variant>
#include <vector>

namespace koML {

namespace {

constexpr float lowestFloat = std::numeric_limits<float>::lowest();

// The upper-confidence score with the logarithm of the parent's visits taken already (once for all
// the choices below one parent).
float exploredScore(float value, float logParentVisits, std::uint64_t visits) {
    return value + 2.0f * std::sqrt(logParentVisits / static_cast<float>(visits));
}

// log2 K of the output attribute's K values, taken in double and narrowed to float.
template <class T>
float valueCeiling(const LabeledDataSet<T>& view) {
    const std::size_t valueCount = view.data->output->attributeData().valueCount();
    return static_cast<float>(std::log2(static_cast<double>(valueCount)));
}

// a * b, or the largest value when the product does not fit.
std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b) {
    std::uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<std::uint64_t>::max() : product;
}

// The growth of the greedy refinement: the search's class entropy, and one random candidate per
// sampled feature over every row of the node (no row sample is drawn).
template <class T>
struct tRefineGrowth : tStatelessGrowth {
    const MctsTreeGrower<T>* grower;

    float entropy(const LabeledDataSet<T>& view) const { return MctsTreeGrower<T>::classEntropy(view); }
    std::vector<std::size_t> rowPositions(const LabeledDataSet<T>&, const ReservoirSampler&) const { return {}; }
    std::optional<tSplitCandidate> search(const LabeledDataSet<T>& view, std::size_t feature,
                                          const std::vector<std::size_t>&) const {
        return grower->candidateSplit({&view, feature});
    }
};

} // namespace

template <class T>
float MctsTreeGrower<T>::confidenceScore(float value, std::uint64_t parentVisits, std::uint64_t visits) {
    return exploredScore(value, std::log(static_cast<float>(parentVisits)), visits);
}

template <class T>
MctsTreeGrower<T>::MctsTreeGrower(std::unique_ptr<PartitionTreeGrower<T>>&& finishingGrower, tTreeSettings settings)
    : settings(settings),
      finishingGrower(std::move(finishingGrower)),
      rolloutGrower(std::make_unique<SimpleTreeGrower<T>>(
          tTreeSettings{2, settings.desiredLeafSize, settings.featureProportion})) {}

template <class T>
std::unique_ptr<tPartitionNode<T>> MctsTreeGrower<T>::grow(const LabeledDataSet<T>& data) const {
    return growFrom(data.clone());
}

template <class T>
std::unique_ptr<tPartitionNode<T>> MctsTreeGrower<T>::growFrom(std::unique_ptr<LabeledDataSet<T>>&& data) const {
    MctsSearchTree<T> tree(std::move(data));
    search(tree, expansionBudget);
    return extractTree(tree);
}

template <class T>
std::uint64_t MctsTreeGrower<T>::splitNodeBound(std::size_t featureCount, std::size_t rowCount) const {
    const std::uint64_t sampled =
        std::min<std::uint64_t>(featureSampleSize(featureCount, settings.featureProportion), featureCount);
    // Only nodes above the maximum depth with more rows than the desired leaf size are expanded, and
    // each side of a split keeps at least one row: below depth D = min(maximum depth, rows - desired
    // leaf size) no node is expanded, and above it there are at most (2 x sampled)^depth nodes.
    const std::uint64_t expandableDepth = std::min<std::uint64_t>(
        settings.maxDepth, rowCount > settings.desiredLeafSize ? rowCount - settings.desiredLeafSize : 0);
    std::uint64_t expandable = 0;
    for (std::uint64_t depth = 0, level = 1; depth < expandableDepth && expandable < expansionBudget; ++depth) {
        expandable += level;
        level = saturatingProduct(level, 2 * sampled);
    }
    return std::min(saturatingProduct(std::min(expandable, expansionBudget), sampled), MctsSearchTree<T>::maxSplits);
}

template <class T>
std::uint64_t MctsTreeGrower<T>::searchTreeBound(const tInputOutputFeatures& data, std::size_t rowCount) const {
    const std::uint64_t splits = splitNodeBound(data.inputs.size(), rowCount);
    // Value sets of more than 64 codes take words of their own.
    std::uint64_t setWords = 0;
    for (const Feature* feature : data.inputs) {
        const Attribute& attribute = feature->attributeData();
        if (!attribute.ordered && attribute.isNominal() && attribute.valueCount() > 64)
            setWords = std::max<std::uint64_t>(setWords, 1 + (attribute.valueCount() + 63) / 64);
    }
    const std::uint64_t perSplit = MctsSearchTree<T>::bytesPerSplit + saturatingProduct(setWords, sizeof(std::uint64_t));
    // A chunk of each array beyond what the records fill.
    const std::uint64_t slack = (std::uint64_t{2} << 20) + saturatingProduct(tWordArena::chunkWords + setWords, sizeof(std::uint64_t));
    // Row lists: the root's, up to twice as many held along a path, a candidate's two sides, a
    // rollout's copy and its splits.
    const std::uint64_t rowLists = saturatingProduct(8 * sizeof(tWeightedIndex), rowCount);
    const std::uint64_t records = saturatingProduct(splits, perSplit);
    const std::uint64_t total = records + slack + rowLists;
    return total < records ? std::numeric_limits<std::uint64_t>::max() : total;
}

template <class T>
std::uint64_t MctsTreeGrower<T>::search(MctsSearchTree<T>& tree, std::uint64_t budget) const {
    tree.addValue(MctsSearchTree<T>::root, rollout(tree, MctsSearchTree<T>::root, rowsOf(tree, MctsSearchTree<T>::root), 0));
    std::uint64_t steps = 0;
    for (; steps < budget && !tree.exhausted(MctsSearchTree<T>::root); ++steps) expand(tree, select(tree, MctsSearchTree<T>::root));
    return steps;
}

template <class T>
tMctsIndex MctsTreeGrower<T>::select(const MctsSearchTree<T>& tree, tMctsIndex node) {
    while (tree.hasSplits(node)) {
        tMctsIndex chosen = noMctsIndex;
        tMctsIndex firstLive = noMctsIndex;
        float best = lowestFloat;
        const float logVisits = std::log(static_cast<float>(tree.visitCount(node)));
        for (tMctsIndex s = tree.firstSplit(node); s != noMctsIndex; s = tree.nextSplit(s)) {
            if (tree.splitExhausted(s)) continue;
            if (firstLive == noMctsIndex) firstLive = s;
            const std::uint64_t visits = std::uint64_t{tree.visitCount(MctsSearchTree<T>::left(s))} +
                                         tree.visitCount(MctsSearchTree<T>::right(s));
            const float score = exploredScore(tree.value(s), logVisits, visits);
            if (score > best) {
                best = score;
                chosen = s;
            }
        }
        if (chosen == noMctsIndex) chosen = firstLive;
        if (chosen == noMctsIndex) return node; // no live split node: the node is exhausted already
        const tMctsIndex left = MctsSearchTree<T>::left(chosen);
        const tMctsIndex right = MctsSearchTree<T>::right(chosen);
        if (tree.exhausted(right)) {
            node = left;
        } else if (tree.exhausted(left)) {
            node = right;
        } else {
            const std::uint32_t leftVisits = tree.visitCount(left);
            const std::uint32_t rightVisits = tree.visitCount(right);
            const float logSplitVisits = std::log(static_cast<float>(std::uint64_t{leftVisits} + rightVisits));
            const float leftScore = exploredScore(tree.meanValue(left), logSplitVisits, leftVisits);
            const float rightScore = exploredScore(tree.meanValue(right), logSplitVisits, rightVisits);
            node = rightScore > leftScore ? right : left;
        }
    }
    return node;
}

template <class T>
void MctsTreeGrower<T>::expand(MctsSearchTree<T>& tree, tMctsIndex node) const {
    const std::uint64_t depth = tree.depth(node);
    const LabeledDataSet<T>& rows = rowsOf(tree, node);
    const std::size_t featureCount = rows.data->inputs.size();
    const std::vector<std::size_t> features =
        sampler.sample(featureSampleSize(featureCount, settings.featureProportion), featureCount);
    for (const std::size_t feature : features) {
        std::optional<tSplitCandidate> candidate = candidateSplit({&rows, feature});
        if (!candidate) continue;
        const std::unique_ptr<tPartitionSplit<T>> made =
            partition({&rows, candidate->featureIndex, std::move(candidate->condition), candidate->score});
        const LabeledDataSet<T>& leftRows = *std::get<2>(*made->first);
        const LabeledDataSet<T>& rightRows = *std::get<2>(*made->second);
        const tMctsIndex split = tree.addSplit(node, made->featureIndex, made->condition, made->score,
                                               leftRows.total(), rightRows.total());
        const tMctsIndex left = MctsSearchTree<T>::left(split);
        const tMctsIndex right = MctsSearchTree<T>::right(split);
        const float leftValue = rollout(tree, left, leftRows, depth + 1);
        const float rightValue = rollout(tree, right, rightRows, depth + 1);
        tree.addValue(left, leftValue);
        tree.addValue(right, rightValue);
        const float value = tree.value(split);
        tree.backpropagate(node, value);
        tree.backpropagate(node, value);
    }
    const tMctsIndex topmost = tree.propagateExhausted(node);
    if (topmost == noMctsIndex) return;
    // Nothing below an exhausted node is expanded again, and only the read-off looks at it: the
    // nodes just marked (this one and the chain above it) keep only the split node the read-off
    // takes, and the tree lets go of the rows held for them and below them (the root's stay).
    for (tMctsIndex marked = node;; marked = tree.split(MctsSearchTree<T>::parentSplit(marked)).node) {
        tree.prune(marked);
        if (marked == topmost) break;
    }
    const std::uint64_t topDepth = tree.depth(topmost);
    auto& held = tree.heldRows;
    std::size_t kept = 1;
    while (kept < held.size() && held[kept].depth < topDepth) ++kept;
    held.resize(kept);
}

template <class T>
const LabeledDataSet<T>& MctsTreeGrower<T>::rowsOf(MctsSearchTree<T>& tree, tMctsIndex node) const {
    using tTree = MctsSearchTree<T>;
    const std::vector<tMctsIndex> path = tree.pathTo(node);
    auto& held = tree.heldRows;
    // The held rows are a chain of ancestors, root first: keep those on this path.
    std::size_t kept = 1;
    while (kept < held.size() && held[kept].depth < path.size() && path[held[kept].depth] == held[kept].node) ++kept;
    held.resize(kept);
    const std::size_t limit = 2 * held.front().rows->size();
    std::size_t heldCount = 0;
    for (std::size_t i = 1; i < held.size(); ++i) heldCount += held[i].rows->size();
    for (std::uint64_t d = held.back().depth + 1; d < path.size(); ++d) {
        const tMctsIndex s = tTree::parentSplit(path[d]);
        const tMctsSplitRecord& split = tree.split(s);
        const std::unique_ptr<tPartitionSplit<T>> sides =
            partition({held.back().rows.get(), split.featureIndex, tree.condition(s), split.score});
        std::unique_ptr<LabeledDataSet<T>> rows =
            std::move(std::get<2>(tTree::isRight(path[d]) ? *sides->second : *sides->first));
        // A lopsided path would hold up to depth x n rows: beyond the limit the rows just divided
        // are let go (never the root's).
        if (held.size() > 1 && heldCount + rows->size() > limit) {
            heldCount -= held.back().rows->size();
            held.pop_back();
        }
        heldCount += rows->size();
        held.push_back({path[d], d, std::move(rows)});
    }
    return *held.back().rows;
}

template <class T>
bool MctsTreeGrower<T>::splittable(std::uint64_t depth, const LabeledDataSet<T>& rows, float entropy) const {
    return depth < settings.maxDepth && settings.desiredLeafSize < rows.size() && entropy > 0.0f;
}

template <class T>
float MctsTreeGrower<T>::rollout(MctsSearchTree<T>& tree, tMctsIndex node, const LabeledDataSet<T>& rows,
                                 std::uint64_t depth) const {
    const float ceiling = valueCeiling(rows);
    const float entropy = classEntropy(rows);
    if (splittable(depth, rows, entropy)) {
        const std::unique_ptr<tPartitionNode<T>> rolledOut = rolloutGrower->grow(rows);
        return ceiling - leafEntropy(*rolledOut, rows.total());
    }
    tree.markExhausted(node);
    return ceiling - entropy;
}

template <class T>
std::unique_ptr<tPartitionNode<T>> MctsTreeGrower<T>::extractTree(MctsSearchTree<T>& tree) const {
    std::unique_ptr<tPartitionNode<T>> result = makePartitionLeaf(tree.takeRootRows());
    // Search nodes still to read off, each with its depth and the leaf that holds its rows.
    struct tPending {
        tMctsIndex node;
        std::uint64_t depth;
        tPartitionNode<T>* slot;
    };
    std::vector<tPending> pending{{MctsSearchTree<T>::root, 0, result.get()}};
    while (!pending.empty()) {
        const tPending current = pending.back();
        pending.pop_back();
        const LabeledDataSet<T>& rows = *std::get<2>(*current.slot);
        if (tree.hasSplits(current.node)) {
            const tMctsIndex best = tree.bestSplit(current.node);
            const tMctsSplitRecord& split = tree.split(best);
            std::unique_ptr<tPartitionSplit<T>> made =
                partition({&rows, split.featureIndex, tree.condition(best), split.score});
            *current.slot = std::move(made); // frees the node's rows
            const tPartitionSplit<T>& parts = *std::get<1>(*current.slot);
            pending.push_back({MctsSearchTree<T>::left(best), current.depth + 1, parts.first.get()});
            pending.push_back({MctsSearchTree<T>::right(best), current.depth + 1, parts.second.get()}); // the right side first
            continue;
        }
        if (splittable(current.depth, rows, classEntropy(rows))) {
            std::unique_ptr<tPartitionNode<T>> grown = finishingGrower->growFrom(std::move(std::get<2>(*current.slot)));
            *current.slot = std::move(*grown);
        }
    }
    return result;
}

template <class T>
void MctsTreeGrower<T>::refineGreedy(tPartitionNode<T>& leaf, std::uint64_t depth) const {
    tRefineGrowth<T> growth;
    growth.grower = this;
    growFramed<T>(leaf, depth, {}, settings, sampler, growth);
}

template <class T>
float MctsTreeGrower<T>::classEntropy(const LabeledDataSet<T>& view) {
    return entropyOfWeights(view.classWeights(), view.classCount(), view.total());
}

template <class T>
float MctsTreeGrower<T>::leafEntropy(const tPartitionNode<T>& tree, float total) {
    float sum = 0.0f;
    std::vector<const tPartitionNode<T>*> pending{&tree};
    while (!pending.empty()) {
        const tPartitionNode<T>* node = pending.back();
        pending.pop_back();
        if (const auto* split = std::get_if<1>(node)) {
            pending.push_back((*split)->second.get());
            pending.push_back((*split)->first.get());
            continue;
        }
        const LabeledDataSet<T>& leaf = *std::get<2>(*node);
        sum += (leaf.total() / total) * classEntropy(leaf);
    }
    return sum;
}

template <class T>
std::optional<tSplitCandidate> MctsTreeGrower<T>::candidateSplit(tSplitRequest<T> request) const {
    return searchRandom(*request.data, request.featureIndex);
}

template <class T>
std::unique_ptr<tPartitionSplit<T>> MctsTreeGrower<T>::partition(tPartitionInput<T> request) const {
    const tDataTypeId type = request.data->data->inputs[request.featureIndex]->attributeData().dataType;
    return tGreedySplitTables<T>::partition[type](std::move(request));
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(MctsTreeGrower)

} // namespace koML
