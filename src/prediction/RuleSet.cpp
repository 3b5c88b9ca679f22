/*
 * Turns classification trees into rules and combines rule lists. collectRules walks a tree
 * depth-first with an explicit stack, and each pending node carries its own conditions. A split
 * clones the conditions for the first child and narrows the originals for the second. Each leaf
 * becomes a rule with its class weights. combineRules intersects every pair of rules and keeps the
 * non-empty ones with summed weights. ruleBytes estimates one rule's memory so callers can bound a
 * combination.
 */
#include "prediction/RuleSet.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <variant>

namespace koML {

namespace {

// What a node's subtree still has to contribute: the node and the conditions that reach it.
struct tPendingNode {
    const tClassificationNode* node;
    tDichotomies conditions;
};

void restrictCondition(tDichotomies& conditions, const tClassificationSplit& split, bool side) {
    // A feature whose condition entry is null stays unconstrained. at() throws std::out_of_range
    // for a feature index past the conditions.
    if (IDichotomy* condition = conditions.at(split.featureIndex).get()) condition->restrict(split.condition, side);
}

const tClassificationNode& child(const std::unique_ptr<tClassificationNode>& node) {
    // A missing child is reported as std::invalid_argument instead of being dereferenced.
    if (!node) throw std::invalid_argument("A tree split lacks a child.");
    return *node;
}

bool anyEmpty(const tDichotomies& conditions) {
    // A null condition never counts as empty.
    return std::any_of(conditions.begin(), conditions.end(), [](const auto& c) { return c && c->isEmpty(); });
}

} // namespace

std::vector<tRule> treeRules(const tFeatureTable& features, const tClassificationNode& root) {
    std::vector<tRule> rules;
    collectRules(rules, makeWholeDomainDichotomies(features), root);
    return rules;
}

void collectRules(std::vector<tRule>& rules, tDichotomies conditions, const tClassificationNode& node) {
    std::vector<tPendingNode> stack;
    stack.push_back({&node, std::move(conditions)});
    while (!stack.empty()) {
        tPendingNode pending = std::move(stack.back());
        stack.pop_back();
        if (const auto* held = std::get_if<std::unique_ptr<tClassificationSplit>>(pending.node)) {
            const tClassificationSplit& split = **held;
            tDichotomies firstSide = cloneDichotomies(pending.conditions);
            // The first child takes side false of the split and the second child takes side true.
            restrictCondition(firstSide, split, false);
            restrictCondition(pending.conditions, split, true);
            // The second child waits below the first, so the first child's leaves come out first.
            stack.push_back({&child(split.second), std::move(pending.conditions)});
            stack.push_back({&child(split.first), std::move(firstSide)});
        } else if (const auto* leaf = std::get_if<tClassificationLeaf>(pending.node)) {
            const float* weights = leaf->classWeights.get();
            // A leaf without a weight array gives an empty vector, because both ends are null.
            // Otherwise exactly classCount floats are copied.
            std::vector<float> classWeights(weights, weights == nullptr ? weights : weights + leaf->classCount);
            rules.push_back({std::move(pending.conditions), std::move(classWeights)});
        } else {
            throw std::invalid_argument("A tree node is neither a split nor a leaf.");
        }
    }
}

std::optional<std::vector<tRule>> combineRules(const std::vector<tRule>& first, const std::vector<tRule>& second,
                                               std::size_t maxRules) {
    std::vector<tRule> combined;
    // Only min(|first|, maxRules) is reserved, because the number of surviving pairs is unknown
    // until they are tested.
    combined.reserve(std::min(first.size(), maxRules));
    for (const tRule& a : first) {
        for (const tRule& b : second) {
            tDichotomies conditions = cloneDichotomies(a.conditions);
            for (std::size_t k = 0; k < conditions.size(); ++k)
                if (conditions[k] && b.conditions.at(k)) conditions[k]->intersect(*b.conditions[k], true);
            if (anyEmpty(conditions)) continue;
            // The limit is checked only once a pair survives. A limit of 0 fails at the first
            // non-empty pair but still succeeds when no pair survives. With maxRules 2, a third
            // surviving pair gives nullopt.
            if (combined.size() == maxRules) return std::nullopt;
            std::vector<float> classWeights = a.classWeights;
            // Weights are added only over the shorter list's classes. Extra entries of a keep
            // their values, and extra entries of b are dropped.
            const std::size_t shared = std::min(classWeights.size(), b.classWeights.size());
            for (std::size_t j = 0; j < shared; ++j) classWeights[j] += b.classWeights[j];
            combined.push_back({std::move(conditions), std::move(classWeights)});
        }
    }
    return combined;
}

std::vector<tRule> combineRules(const std::vector<tRule>& first, const std::vector<tRule>& second) {
    // With the largest limit the size can never reach it, so the optional always holds a value.
    return std::move(*combineRules(first, second, std::numeric_limits<std::size_t>::max()));
}

std::size_t ruleBytes(const tFeatureTable& features, std::size_t classCount) {
    // Every heap block also costs the allocator's header and rounding.
    constexpr std::size_t block = 16;
    // The fixed part covers the rule itself, the condition pointer array and the weight array,
    // each array with one block. For example, 3 classes add 16 + 12 bytes for the weights.
    std::size_t bytes = sizeof(tRule) + block + features.attributes.size() * sizeof(std::unique_ptr<IDichotomy>) +
                        block + classCount * sizeof(float);
    for (const IAttribute* attribute : features.attributes) {
        const Attribute& data = asAttribute(*attribute);
        // A nominal condition adds a bit vector rounded up to whole 64-bit words, so 70 values
        // take 2 words, or 16 bytes. A void feature adds nothing beyond its pointer slot.
        if (data.isNominal())
            bytes += sizeof(UnorderedDichotomy<bool>) + block + sizeof(std::vector<bool>) + block +
                     (data.valueCount() + 63) / 64 * 8;
        else if (data.dataType != dataTypeVoid)
            bytes += sizeof(OrderedDichotomy<double>) + block;
    }
    return bytes;
}

} // namespace koML
