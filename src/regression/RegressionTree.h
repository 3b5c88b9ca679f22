#pragma once

#include "core/Attribute.h"
#include "core/DataValue.h"
#include "core/SplitCondition.h"
#include "regression/RegressionPartitionTree.h"
#include "core/Instances.h"

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace koML {

template <class R>
struct tRegressionSplit;

// A leaf of a finished regression tree: the weighted mean of its rows' targets (computed in float,
// widened to R) and their sample standard deviation (single precision for both target types).
template <class R>
struct tRegressionLeaf {
    R predictedValue = R(0);
    float confidenceScore = 0.0f;
};

// A node of a finished regression tree, always held through std::unique_ptr: empty (never in a
// finished tree), an inner node, or a leaf held in place.
template <class R>
using tRegressionNode = std::variant<std::monostate, std::unique_ptr<tRegressionSplit<R>>, tRegressionLeaf<R>>;

// An inner node: the feature index (position in the model's tFeatureTable and in an instance), the
// condition, the score the grower stored (written to model files as "weight"), `left` for rows
// whose value fails IAttribute::test and `right` for those that pass it. Destroying a split frees
// its whole subtree with an explicit stack, whatever its depth.
template <class R>
struct tRegressionSplit {
    std::uint64_t featureIndex = 0;
    SplitCondition condition;
    float weight = 0.0f;
    std::unique_ptr<tRegressionNode<R>> left;
    std::unique_ptr<tRegressionNode<R>> right;

    tRegressionSplit() = default;
    tRegressionSplit(std::uint64_t featureIndex, SplitCondition condition, float weight,
                     std::unique_ptr<tRegressionNode<R>> left, std::unique_ptr<tRegressionNode<R>> right);
    tRegressionSplit(const tRegressionSplit&) = delete;
    tRegressionSplit& operator=(const tRegressionSplit&) = delete;
    ~tRegressionSplit();
};

// One tree of a regression forest with its weight (1 from the simple forest, the normalised
// out-of-bag error from the out-of-bag forest). Weights are stored and written, never used to
// predict.
template <class R>
struct tWeightedRegressionTree {
    std::unique_ptr<tRegressionNode<R>> root;
    float weight = 0.0f;
};

// The finished form of a grown partition tree: a leaf view S becomes {S.mean widened to R,
// sqrt(S.m2 / (S.totalWeight - 1)) or 0 when S.totalWeight < 2}; a split keeps its feature index,
// a copy of its condition and its score (as weight), and its sides. The partition tree is only
// read. Iterative: any depth is safe. An empty partition node raises std::bad_variant_access.
template <class R>
std::unique_ptr<tRegressionNode<R>> toRegressionTree(const tRegressionPartitionNode<R>& root);

// The leaf an instance reaches, walking from `root` with the attributes of the model's features
// (IAttribute::test true goes right). A loop: any depth is safe.
template <class R>
const tRegressionLeaf<R>& findRegressionLeaf(const tRegressionNode<R>& root, const IAttribute* const* attributes,
                                             const std::vector<DataValue>& instance);

// Free an owned split and its subtree (a null pointer is ignored); the same happens when the owning
// pointer is destroyed.
template <class R>
void deleteRegressionSplit(std::unique_ptr<tRegressionSplit<R>> split);

// A deep copy of a finished tree (value sets copied, not shared). Iterative.
template <class R>
std::unique_ptr<tRegressionNode<R>> copyRegressionTree(const tRegressionNode<R>& root);

TOVAN_EXTERN_CLASS_EACH_TARGET_TYPE(tRegressionSplit)
TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE(toRegressionTree)
TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE(findRegressionLeaf)
TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE(deleteRegressionSplit)
TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE(copyRegressionTree)

} // namespace koML
