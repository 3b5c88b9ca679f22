#pragma once

#include "core/LabeledDataSet.h"
#include "core/SplitCondition.h"
#include "core/Instances.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace koML {

template <class T>
struct tPartitionSplit;

// One node of a partition tree, always held through std::unique_ptr: empty (a node made without
// content; never left in a grown tree), an inner node, or a leaf owning the view of its rows.
template <class T>
using tPartitionNode = std::variant<std::monostate, std::unique_ptr<tPartitionSplit<T>>, std::unique_ptr<LabeledDataSet<T>>>;

// An inner node: the split feature (a position in the view's tInputOutputFeatures inputs), the
// condition, the score the grower stores with the split, and the two children: `first` for rows
// where the condition does not hold (value below the threshold, code not in the set), `second`
// for rows where it holds. Destroying a split frees its whole subtree with an explicit stack, so
// trees of any depth are freed without deep recursion.
template <class T>
struct tPartitionSplit {
    std::size_t featureIndex = 0;
    SplitCondition condition;
    float score = 0.0f;
    std::unique_ptr<tPartitionNode<T>> first;
    std::unique_ptr<tPartitionNode<T>> second;

    tPartitionSplit() = default;
    tPartitionSplit(std::size_t featureIndex, SplitCondition condition, float score,
                    std::unique_ptr<tPartitionNode<T>> first, std::unique_ptr<tPartitionNode<T>> second);
    tPartitionSplit(const tPartitionSplit&) = delete;
    tPartitionSplit& operator=(const tPartitionSplit&) = delete;
    ~tPartitionSplit();
};

// The result of one split search on one feature; lower scores are better. A search returns
// std::optional<tSplitCandidate>, empty when the feature offers no split at the node.
struct tSplitCandidate {
    std::size_t featureIndex = 0;
    SplitCondition condition;
    float score = 0.0f;
};

// The argument of every split search, passed by value; points to data it does not own.
// `positions` are positions in the view's row list (not data-set row indices) that the search
// may use.
template <class T>
struct tSplitterInput {
    const LabeledDataSet<T>* data;
    std::size_t featureIndex;
    const std::vector<std::size_t>* positions;
};
// The same record under the name other growers use for it.
template <class T>
using tSplitSearchInput = tSplitterInput<T>;

// The argument of every row partition, passed by value; owns its condition. The last three
// members are a tSplitCandidate laid out member by member, with the score the new split stores.
template <class T>
struct tPartitionInput {
    const LabeledDataSet<T>* data;
    std::size_t featureIndex;
    SplitCondition condition;
    float score;
};

// The tree-grower interface: turns a view into a new partition tree. The argument is only read
// and the tree does not refer to it (its leaves refer to the same tInputOutputFeatures). grow
// changes nothing in the grower, so one grower grows trees on several threads at once.
template <class T>
class IPartitionTreeGrower {
public:
    virtual ~IPartitionTreeGrower() = default;
    virtual std::unique_ptr<tPartitionNode<T>> grow(const LabeledDataSet<T>& data) const = 0;
    // The same, from a view the caller gives up: a grower whose tree starts from a copy of its
    // argument starts from this view instead, which saves the copy. Unless a grower says otherwise,
    // the tree is grown from the view, which is then freed.
    virtual std::unique_ptr<tPartitionNode<T>> growFrom(std::unique_ptr<LabeledDataSet<T>>&& data) const {
        return grow(*data);
    }
};

// The common base of the classification tree growers.
template <class T>
class PartitionTreeGrower : public IPartitionTreeGrower<T> {};

// A new node holding the view as its leaf (moved in, not copied).
template <class T>
std::unique_ptr<tPartitionNode<T>> makePartitionLeaf(std::unique_ptr<LabeledDataSet<T>>&& view);

// A new split with the candidate's feature index, a copy of its condition, its score, and the two
// children moved in.
template <class T>
std::unique_ptr<tPartitionSplit<T>> makePartitionSplit(const tSplitCandidate& candidate,
                                                       std::unique_ptr<tPartitionNode<T>>&& first,
                                                       std::unique_ptr<tPartitionNode<T>>&& second);

// Frees a node and everything below (a null pointer is ignored). Iterative: any depth is safe. The
// same happens when the owning pointer is destroyed or reset.
template <class T>
void deletePartitionNode(std::unique_ptr<tPartitionNode<T>> node);

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(tPartitionSplit)
TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(PartitionTreeGrower)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(makePartitionLeaf)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(makePartitionSplit)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(deletePartitionNode)

} // namespace koML
