#pragma once

#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace koML {

// Frees the subtrees below `split` from an explicit stack, so that no destructor recurses more than
// one level whatever the depth: each split met on the way hands its own children over before it is
// destroyed. Nodes are variants holding an owned split as alternative 1; `second` and `first` name
// the split's two owning child pointers (second freed first).
template <class Split, class Node>
void releaseSubtrees(Split& split, std::unique_ptr<Node> Split::*second, std::unique_ptr<Node> Split::*first) {
    std::vector<std::unique_ptr<Node>> pending;
    auto detach = [&](Split& s) {
        if (s.*second) pending.push_back(std::move(s.*second));
        if (s.*first) pending.push_back(std::move(s.*first));
    };
    detach(split);
    while (!pending.empty()) {
        std::unique_ptr<Node> node = std::move(pending.back());
        pending.pop_back();
        if (auto* inner = std::get_if<1>(node.get()); inner != nullptr && *inner) detach(**inner);
    }
}

} // namespace koML
