#pragma once

// The compiling of pointer trees of any kind, shared by the classification and regression forests:
// a node is a variant of (empty, owned split, leaf); a split holds its feature index, its
// condition and two owned children (members named by the caller).

#include "trees/CompiledForest.h"
#include "core/Parallel.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace koML {

// One pointer tree compiled with an explicit stack, or nothing when it holds what the compiled
// form does not take (an empty node or child, a feature beyond the table, a condition of another
// kind than its attribute tests, a leaf that addLeaf(builder, leaf) refuses).
template <class Leaf, class Node, class Split, class AddLeaf>
std::optional<tCompiledTreeOf<Leaf>> compilePointerTree(const tFeatureTable& features, std::size_t width,
                                                        const Node* root, float weight,
                                                        std::unique_ptr<Node> Split::*first,
                                                        std::unique_ptr<Node> Split::*second,
                                                        SplitCondition Split::*condition, AddLeaf addLeaf) {
    if (root == nullptr) return std::nullopt;
    struct tPending {
        const Node* node;
        tCompiledRef parent;
        bool second;
    };
    tCompiledTreeBuilderOf<Leaf> builder(features, width);
    tCompiledRef rootRef = 0;
    std::vector<tPending> pending{tPending{root, 0, false}};
    bool isRoot = true;
    while (!pending.empty()) {
        const tPending next = pending.back();
        pending.pop_back();
        std::optional<tCompiledRef> ref;
        if (next.node->index() == 2) {
            ref = addLeaf(builder, std::get<2>(*next.node));
        } else if (const auto* split = std::get_if<1>(next.node); split != nullptr && *split) {
            const Split& s = **split;
            if (!(s.*first) || !(s.*second) || s.featureIndex >= features.attributes.size()) return std::nullopt;
            ref = builder.addSplit(s.featureIndex, s.*condition);
            if (ref) {
                pending.push_back({(s.*second).get(), *ref, true});
                pending.push_back({(s.*first).get(), *ref, false});
            }
        }
        if (!ref) return std::nullopt;
        if (isRoot) rootRef = *ref;
        else builder.setChild(next.parent, next.second, *ref);
        isRoot = false;
    }
    return builder.finish(rootRef, weight);
}

// The trees compiled in parallel, each on its own by compileOne(tree) (an optional compiled tree),
// or nothing when one of them cannot be.
template <class Leaf, class Tree, class CompileOne>
std::optional<std::vector<tCompiledTreeOf<Leaf>>> compileEachTree(const std::vector<Tree>& trees,
                                                                  CompileOne compileOne) {
    std::vector<tCompiledTreeOf<Leaf>> compiled(trees.size());
    std::unique_ptr<char[]> failed(new char[trees.size()]());
    Basics::detail::parallelIndices<16u>(trees.size(), [&](std::size_t i) {
        std::optional<tCompiledTreeOf<Leaf>> tree = compileOne(trees[i]);
        if (tree) compiled[i] = std::move(*tree);
        else failed[i] = 1;
    });
    if (std::find(failed.get(), failed.get() + trees.size(), 1) != failed.get() + trees.size()) return std::nullopt;
    return compiled;
}

} // namespace koML
