#pragma once

#include <memory>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace koML {

// Frees the two subtrees of a split node with an explicit stack, so that trees of any depth are
// freed without nested destructor calls. Node is a std::variant whose alternative 1 is a
// std::unique_ptr to a split; children(split) gives that split's two child slots
// (std::unique_ptr<Node>&) as a tuple of references. Call it from the split's destructor: each
// popped split hands its children to the stack before it dies, so its own destructor finds
// nothing left to free.
template <class Node, class Children>
void releaseSubtrees(std::unique_ptr<Node>& first, std::unique_ptr<Node>& second, Children children) {
    auto isSplit = [](const std::unique_ptr<Node>& node) { return node && node->index() == 1; };
    if (!isSplit(first) && !isSplit(second)) return; // leaves free themselves without nesting
    std::vector<std::unique_ptr<Node>> stack;
    if (first) stack.push_back(std::move(first));
    if (second) stack.push_back(std::move(second));
    while (!stack.empty()) {
        std::unique_ptr<Node> node = std::move(stack.back());
        stack.pop_back();
        if (auto* split = std::get_if<1>(node.get()); split != nullptr && *split) {
            auto [a, b] = children(**split);
            if (a) stack.push_back(std::move(a));
            if (b) stack.push_back(std::move(b));
        }
    }
}

// The same for splits whose children are named `first` and `second`.
template <class Node>
void releaseSubtrees(std::unique_ptr<Node>& first, std::unique_ptr<Node>& second) {
    releaseSubtrees(first, second, [](auto& split) { return std::tie(split.first, split.second); });
}

} // namespace koML
