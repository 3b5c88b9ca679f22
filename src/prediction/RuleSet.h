#pragma once

// Rule sets of classification trees: one rule per leaf, its conditions the whole domain of every
// input feature narrowed along the leaf's path; and the common refinement of two rule lists, the
// non-empty pairwise intersections carrying the sums of their class weights.

#include "trees/ClassificationTree.h"
#include "core/FeatureTable.h"
#include "prediction/Dichotomy.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

namespace koML {

// One rule: a condition per input feature (feature-table order) and one weight per class. Moved,
// never copied implicitly.
struct tRule {
    tDichotomies conditions;
    std::vector<float> classWeights;
};

// The rules of one tree, in leaf order from the first-child side to the second-child side.
std::vector<tRule> treeRules(const tFeatureTable& features, const tClassificationNode& root);

// Appends the rules of the subtree under `node`, each leaf's conditions being `conditions`
// narrowed by the decisions from `node` down to it. An explicit stack: any depth is safe.
void collectRules(std::vector<tRule>& rules, tDichotomies conditions, const tClassificationNode& node);

// Every pair (a of first, b of second, a-major) whose conditions intersect in a non-empty cell,
// carrying a's class weights plus b's. Empty when either list is empty.
std::vector<tRule> combineRules(const std::vector<tRule>& first, const std::vector<tRule>& second);

// The same, giving up (no result) as soon as the result would hold more than `maxRules` rules.
std::optional<std::vector<tRule>> combineRules(const std::vector<tRule>& first, const std::vector<tRule>& second,
                                               std::size_t maxRules);

// A generous estimate of the memory one rule takes (its conditions, weights and their heap
// blocks) for the features and class count given.
std::size_t ruleBytes(const tFeatureTable& features, std::size_t classCount);

} // namespace koML
