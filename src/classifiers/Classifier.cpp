/*
 * Walks classification trees for one instance and judges the tree weights of one-vs-rest and
 * one-vs-one reductions. childOf takes one step at a split by testing the split feature's
 * attribute on the instance's value. reachedLeaf repeats that step for one tree, reachLeaves
 * advances many trees side by side, and getLeafAggregate copies the leaf it reaches.
 * addWeightedLeaf accumulates weighted leaves into a forest's sums. The refusal texts explain why
 * weights cannot give a prediction.
 */
#include "classifiers/Classifier.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <variant>

namespace koML {

namespace {

// The child of a split node that the instance goes to.
const tClassificationNode* childOf(const tFeatureTable& features, const tInstance& instance,
                                   const tClassificationNode& node) {
    // std::get<1> throws std::bad_variant_access unless the node is a split; both callers pass
    // only nodes whose index is 1.
    const tClassificationSplit& split = *std::get<1>(node);
    const bool second = takesSecondChild(features, instance, split.featureIndex, split.condition);
    const tClassificationNode* child = second ? split.second.get() : split.first.get();
    // If the split is missing the child the instance takes, it is refused with
    // std::invalid_argument rather than dereferenced.
    if (child == nullptr) throw std::invalid_argument("classification split without a child");
    return child;
}

} // namespace

bool takesSecondChild(const tFeatureTable& features, const tInstance& instance, std::uint64_t featureIndex,
                      const SplitCondition& condition) {
    return features.attributes.at(featureIndex)->test(condition, instance.at(featureIndex));
}

const tClassificationLeaf& reachedLeaf(const tFeatureTable& features, const tInstance& instance,
                                       const tClassificationNode& node) {
    // Index 1 marks a split; the loop stops at any other alternative, which std::get<2> then has
    // to find to be a leaf.
    const tClassificationNode* current = &node;
    while (current->index() == 1) current = childOf(features, instance, *current);
    return std::get<2>(*current);
}

void reachLeaves(const tFeatureTable& features, const tInstance& instance, std::span<const tClassificationNode*> nodes) {
    // Each pass moves every unfinished node one step, and the loop ends after a pass in which no
    // node was a split. For example, trees of depths 3 and 1 take three moving passes and a fourth
    // that finds only leaves.
    bool moved = true;
    while (moved) {
        moved = false;
        // The reference lets each step write the child back into the caller's span.
        for (const tClassificationNode*& node : nodes) {
            if (node->index() != 1) continue;
            node = childOf(features, instance, *node);
            moved = true;
        }
    }
}

void addWeightedLeaf(tClassWeights& sums, const tClassificationLeaf& leaf, float weight, bool first) {
    // A valarray resize sets every element to 0 and discards earlier sums, so only the first tree
    // may pass first = true.
    if (first) sums.resize(leaf.classCount, 0.0f);
    if (!leaf.classWeights) return;
    // Clamping to the shorter length keeps a leaf with a different class count from reading or
    // writing out of range.
    const std::size_t n = std::min<std::size_t>(sums.size(), leaf.classCount);
    for (std::size_t c = 0; c < n; ++c) sums[c] += leaf.classWeights[c] * weight;
}

tClassWeights getLeafAggregate(const tFeatureTable& features, const tInstance& instance,
                               const tClassificationNode& node) {
    const tClassificationLeaf& leaf = reachedLeaf(features, instance, node);
    return tClassWeights(leaf.classWeights.get(), leaf.classCount);
}

std::string notFiniteWeightReason(std::string_view reduction) {
    const std::string kind(reduction);
    // For example, "one-vs-one" gives " in a one-vs-one sub-model", while an empty reduction gives
    // the forest wording with no location.
    const std::string where = kind.empty() ? "" : " in a " + kind + " sub-model";
    const std::string what = kind.empty() ? "a forest with such a weight" : "a " + kind + " model with such a sub-model";
    return "a \"weight\" value of \"trees\" is not a number (NaN or infinite)" + where +
           ": \"EaForest\" weighs each tree by its accuracy on its training rows, which is 0 / 0 when there are "
           "none, as for a pair of classes without training rows in a one-vs-one model; " +
           what + " predicts NaN for every row.";
}

tWeightJudgement judgeReductionWeights(const std::vector<std::unique_ptr<Classifier<bool>>>& classifiers,
                                       std::string_view reduction) {
    if (classifiers.empty()) return {};
    bool noneHasWeight = true;
    for (const std::unique_ptr<Classifier<bool>>& sub : classifiers) {
        // An absent sub-classifier is skipped, so it never clears noneHasWeight.
        if (!sub) continue;
        const tWeightFault fault = sub->judgeWeightsForPrediction().fault;
        // One not-finite sub-classifier refuses the whole reduction at once, before the rest are
        // looked at.
        if (fault == tWeightFault::notFinite) return {fault, notFiniteWeightReason(reduction)};
        // Only a sub-classifier without any fault clears the flag. For example, faults
        // {noTotalWeight, none} give no refusal, while {noTotalWeight, absent} give noTotalWeight.
        if (fault == tWeightFault::none) noneHasWeight = false;
    }
    if (!noneHasWeight) return {};
    const std::string kind(reduction);
    return {tWeightFault::noTotalWeight,
            "the \"weight\" values of \"trees\" sum to 0 in every " + kind +
                " sub-model (an absent \"weight\" counts as 0); a " + kind +
                " model none of whose sub-models has total weight predicts nothing."};
}

} // namespace koML
