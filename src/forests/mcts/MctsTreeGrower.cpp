#include "forests/mcts/MctsTreeGrower.h"

#include "growers/greedy/GreedySplitTables.h"
#include "growers/greedy/GrowingFrame.h"
#include "growers/greedy/SplitScore.h"
#include "growers/simple_random/RandomSplitTables.h"
#include "core/Instances.h"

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

// The split node of the highest value (strictly greater from the lowest float: the first of equal
// values); the first one when no value is a number.
template <class T>
const MctsSplitNode<T>& bestValued(const std::vector<std::shared_ptr<MctsSplitNode<T>>>& splits) {
    const MctsSplitNode<T>* best = nullptr;
    float bestValue = lowestFloat;
    for (const auto& split : splits) {
        if (split->value > bestValue) {
            best = split.get();
            bestValue = split->value;
        }
    }
    return best != nullptr ? *best : *splits.front();
}

// Keeps only the split node that the read-off takes of an exhausted node (the best-valued one) and
// frees the others with their subtrees. Nothing changes below an exhausted node any more, and
// nothing but the read-off looks at its split nodes.
template <class T>
void keepOnlyBestSplit(MctsNode<T>& node) {
    if (node.splits.size() < 2) return;
    const MctsSplitNode<T>* best = &bestValued(node.splits);
    std::shared_ptr<MctsSplitNode<T>> kept;
    for (auto& split : node.splits) {
        if (split.get() == best) {
            kept = split;
            continue;
        }
        split->left->unlink();
        split->right->unlink();
        split->parent.reset();
    }
    node.splits.assign(1, std::move(kept));
}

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
    auto root = std::make_shared<MctsNode<T>>();
    root->rows = std::move(data);
    const tMctsTreeRelease<T> release(root);
    search(root, expansionBudget);
    return extractTree(root);
}

template <class T>
std::uint64_t MctsTreeGrower<T>::search(const std::shared_ptr<MctsNode<T>>& root, std::uint64_t budget) const {
    root->addValue(rollout(*root));
    std::uint64_t steps = 0;
    for (; steps < budget && !root->exhausted; ++steps) expand(select(root));
    return steps;
}

template <class T>
std::shared_ptr<MctsNode<T>> MctsTreeGrower<T>::select(std::shared_ptr<MctsNode<T>> node) {
    while (!node->splits.empty()) {
        const MctsSplitNode<T>* chosen = nullptr;
        const MctsSplitNode<T>* firstLive = nullptr;
        float best = lowestFloat;
        const float logVisits = std::log(static_cast<float>(node->visitCount));
        for (const auto& split : node->splits) {
            if (split->exhausted) continue;
            if (firstLive == nullptr) firstLive = split.get();
            const float score = exploredScore(split->value, logVisits, split->leftVisitCount + split->rightVisitCount);
            if (score > best) {
                best = score;
                chosen = split.get();
            }
        }
        if (chosen == nullptr) chosen = firstLive;
        if (chosen == nullptr) return node; // no live split node: the node is exhausted already
        if (chosen->right->exhausted) {
            node = chosen->left;
        } else if (chosen->left->exhausted) {
            node = chosen->right;
        } else {
            const float logVisits = std::log(static_cast<float>(chosen->leftVisitCount + chosen->rightVisitCount));
            const float left = exploredScore(chosen->left->meanValue, logVisits, chosen->left->visitCount);
            const float right = exploredScore(chosen->right->meanValue, logVisits, chosen->right->visitCount);
            node = right > left ? chosen->right : chosen->left;
        }
    }
    return node;
}

template <class T>
void MctsTreeGrower<T>::expand(std::shared_ptr<MctsNode<T>> node) const {
    if (!node->rows) node->rows = derivedRows(*node);
    const LabeledDataSet<T>& rows = *node->rows;
    const std::size_t featureCount = rows.data->inputs.size();
    const std::vector<std::size_t> features =
        sampler.sample(featureSampleSize(featureCount, settings.featureProportion), featureCount);
    node->splits.reserve(features.size());
    for (const std::size_t feature : features) {
        std::optional<tSplitCandidate> candidate = candidateSplit({&rows, feature});
        if (!candidate) continue;
        std::unique_ptr<tPartitionSplit<T>> made =
            partition({&rows, candidate->featureIndex, std::move(candidate->condition), candidate->score});
        auto split = std::make_shared<MctsSplitNode<T>>();
        split->parent = node;
        split->featureIndex = made->featureIndex;
        split->condition = std::move(made->condition);
        split->score = made->score;
        auto child = [&](tPartitionNode<T>& leaf, std::int32_t isRight) {
            auto created = std::make_shared<MctsNode<T>>();
            created->parent = split;
            created->isRight = isRight;
            created->rows = std::move(std::get<2>(leaf));
            created->depth = node->depth + 1;
            return created;
        };
        split->left = child(*made->first, 0);
        split->leftWeight = split->left->rows->total();
        split->right = child(*made->second, 1);
        split->rightWeight = split->right->rows->total();
        made.reset();
        node->splits.push_back(split);

        const float leftValue = rollout(*split->left);
        const float rightValue = rollout(*split->right);
        // The children's rows are derived again from this node's when they are expanded or read off.
        split->left->rows.reset();
        split->right->rows.reset();
        split->left->addValue(leftValue);
        split->right->addValue(rightValue);
        split->leftValueSum = leftValue;
        split->leftVisitCount = 1;
        split->rightValueSum = rightValue;
        split->rightVisitCount = 1;
        split->updateValue();
        split->exhausted = split->left->exhausted && split->right->exhausted;
        node->backpropagate(split->value);
        node->backpropagate(split->value);
    }
    node->propagateExhausted();
    // Nothing below an exhausted node is expanded again: the nodes just marked (this one and the
    // chain above it) need their rows no more, and of their split nodes only the one the read-off
    // takes. The root keeps its rows for the read-off.
    for (MctsNode<T>* marked = node.get(); marked != nullptr && marked->exhausted;) {
        keepOnlyBestSplit(*marked);
        if (!marked->parent) break;
        marked->rows.reset();
        marked = marked->parent->parent.get();
    }
}

template <class T>
std::unique_ptr<LabeledDataSet<T>> MctsTreeGrower<T>::derivedRows(const MctsNode<T>& node) const {
    const MctsSplitNode<T>& split = *node.parent;
    std::unique_ptr<tPartitionSplit<T>> sides =
        partition({split.parent->rows.get(), split.featureIndex, split.condition, split.score});
    return std::move(std::get<2>(node.isRight != 0 ? *sides->second : *sides->first));
}

template <class T>
bool MctsTreeGrower<T>::splittable(std::uint64_t depth, const LabeledDataSet<T>& rows, float entropy) const {
    return depth < settings.maxDepth && settings.desiredLeafSize < rows.size() && entropy > 0.0f;
}

template <class T>
float MctsTreeGrower<T>::rollout(MctsNode<T>& node) const {
    const LabeledDataSet<T>& rows = *node.rows;
    const float ceiling = valueCeiling(rows);
    const float entropy = classEntropy(rows);
    if (splittable(node.depth, rows, entropy)) {
        const std::unique_ptr<tPartitionNode<T>> tree = rolloutGrower->grow(rows);
        return ceiling - leafEntropy(*tree, rows.total());
    }
    node.exhausted = true;
    return ceiling - entropy;
}

template <class T>
std::unique_ptr<tPartitionNode<T>> MctsTreeGrower<T>::extractTree(std::shared_ptr<MctsNode<T>> root) const {
    std::unique_ptr<tPartitionNode<T>> tree = makePartitionLeaf(std::move(root->rows));
    // Search nodes still to read off, each with the leaf that holds its rows.
    struct tPending {
        const MctsNode<T>* node;
        tPartitionNode<T>* slot;
    };
    std::vector<tPending> pending{{root.get(), tree.get()}};
    while (!pending.empty()) {
        const tPending current = pending.back();
        pending.pop_back();
        const MctsNode<T>& node = *current.node;
        const LabeledDataSet<T>& rows = *std::get<2>(*current.slot);
        if (!node.splits.empty()) {
            const MctsSplitNode<T>& best = bestValued(node.splits);
            std::unique_ptr<tPartitionSplit<T>> made =
                partition({&rows, best.featureIndex, best.condition, best.score});
            *current.slot = std::move(made); // frees the node's rows
            const tPartitionSplit<T>& split = *std::get<1>(*current.slot);
            pending.push_back({best.left.get(), split.first.get()});
            pending.push_back({best.right.get(), split.second.get()}); // the right side first
            continue;
        }
        if (splittable(node.depth, rows, classEntropy(rows))) {
            std::unique_ptr<tPartitionNode<T>> grown = finishingGrower->growFrom(std::move(std::get<2>(*current.slot)));
            *current.slot = std::move(*grown);
        }
    }
    return tree;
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
