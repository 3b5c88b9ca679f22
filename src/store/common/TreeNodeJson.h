#pragma once

// The node objects that every kind of tree file shares. A node object is a leaf, recognised by the
// one member that only leaves carry, or a split:
//   {"weight", "featureIndex", "threshold" (by the threshold's own data type; none for the empty
//    value) or "partition" (one boolean per value code), "left", "right"}
// "left" is the first child (the attribute's test is false), "right" the second. The tree kinds
// differ only in their leaves and in their node types, which all have the shape
// std::variant<std::monostate, std::unique_ptr<Split>, Leaf> with a Split holding `featureIndex`,
// `condition`, `weight` and two child pointers. Both directions walk the tree with an explicit
// stack, so any depth is safe.

#include "core/Attribute.h"
#include "core/FeatureTable.h"
#include "core/Json.h"
#include "core/SplitCondition.h"
#include "store/common/ModelFolder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace koML {

// ---- writing ---------------------------------------------------------------------------------

template <class Handler, std::size_t Size>
bool jsonKey(Handler& out, const char (&name)[Size]) {
    return out.Key(name, static_cast<rapidjson::SizeType>(Size - 1));
}

// "threshold" by the alternative the value holds (nothing for the empty value), or "partition".
// False when a floating-point threshold is NaN or infinite.
template <class Handler>
bool splitConditionToJson(const SplitCondition& condition, Handler& out) {
    if (const DataValue* threshold = std::get_if<0>(&condition)) {
        return std::visit(
            [&out](const auto& value) -> bool {
                using V = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<V, std::monostate>) {
                    return true;
                } else {
                    if (!jsonKey(out, "threshold")) return false;
                    if constexpr (std::is_same_v<V, bool>) return out.Bool(value);
                    else if constexpr (std::is_floating_point_v<V>) return out.Double(static_cast<double>(value));
                    else if constexpr (std::is_unsigned_v<V>) return out.Uint64(value);
                    else return out.Int64(value);
                }
            },
            *threshold);
    }
    const tValueSet& set = std::get<1>(condition);
    jsonKey(out, "partition");
    out.StartArray();
    const std::size_t size = set ? set->size() : 0;
    for (std::size_t i = 0; i < size; ++i) out.Bool((*set)[i]);
    return out.EndArray(static_cast<rapidjson::SizeType>(size));
}

// How one kind of tree is written: the children of its splits, its leaf objects (the whole
// object, braces included), and the writer named in the messages of a malformed tree.
template <class Node, class WriteLeaf>
struct tTreeNodeWriting {
    using Split = typename std::variant_alternative_t<1, Node>::element_type;
    std::unique_ptr<Node> Split::*first;
    std::unique_ptr<Node> Split::*second;
    WriteLeaf writeLeaf; // bool(const Leaf&, Handler&)
    std::string_view writer;
};

// Emits the node with its whole subtree as one JSON object, depth-first, the first subtree before
// the second. Returns false when a number is NaN or infinite (the handler is then left
// unfinished). A missing child or an empty node raises tModelStoreFailure.
template <class Node, class WriteLeaf, class Handler>
bool writeTreeNodes(const Node& root, Handler& out, const tTreeNodeWriting<Node, WriteLeaf>& how) {
    using Split = typename tTreeNodeWriting<Node, WriteLeaf>::Split;
    struct tFrame {
        const Split* split;
        int written; // 0: own members, 1: and "left", 2: and "right"
    };
    std::vector<tFrame> stack;
    auto open = [&](const Node& node) -> bool {
        if (node.index() == 2) return how.writeLeaf(std::get<2>(node), out);
        const auto* split = std::get_if<1>(&node);
        if (split == nullptr || !*split) throwModelStoreFailure(std::string(how.writer) + ": a tree holds an empty node.");
        stack.push_back({split->get(), 0});
        const Split& s = **split;
        out.StartObject();
        jsonKey(out, "weight");
        if (!out.Double(static_cast<double>(s.weight))) return false;
        jsonKey(out, "featureIndex");
        out.Uint64(s.featureIndex);
        return splitConditionToJson(s.condition, out);
    };
    if (!open(root)) return false;
    while (!stack.empty()) {
        tFrame& top = stack.back();
        if (top.written == 2) {
            stack.pop_back();
            out.EndObject();
            continue;
        }
        const bool left = top.written == 0;
        const std::unique_ptr<Node>& next = top.split->*(left ? how.first : how.second);
        if (!next) throwModelStoreFailure(std::string(how.writer) + ": a tree split lacks a child.");
        ++top.written;
        if (left) jsonKey(out, "left");
        else jsonKey(out, "right");
        if (!open(*next)) return false; // may grow the stack: `top` is not used after this
    }
    return true;
}

// ---- reading ---------------------------------------------------------------------------------

// The members of a split object before its children, read against the model's features.
struct tSplitHead {
    float weight = 0.0f;
    std::uint64_t featureIndex = 0;
    SplitCondition condition;
};

// Reads and checks "weight" (within the float range), "featureIndex" (below the number of
// features) and the condition. The attribute decides the kind of condition, as its test does:
// value sets for nominal attributes (whatever their ordered flag), read from "partition", no
// longer than the attribute's values, codes without an element staying in the set; thresholds of
// its data type for numerical ones, read from "threshold" (none for "void") and within the range
// of that type. A failure ends the program with a message that names the file.
tSplitHead readSplitHead(const rapidjson::Value& node, const tFeatureTable& features, const std::string& file);

// How one kind of tree is read: the member that makes a node object a leaf, the children of its
// splits, and the leaf reader, which gets that member's value.
template <class Node, class ReadLeaf>
struct tTreeNodeReading {
    using Split = typename std::variant_alternative_t<1, Node>::element_type;
    std::string_view leafMember;
    std::unique_ptr<Node> Split::*first;
    std::unique_ptr<Node> Split::*second;
    ReadLeaf readLeaf; // Leaf(const rapidjson::Value&)
};

// Rebuilds a tree from its JSON object. An object with the leaf member is a leaf, any other object
// a split whose "left" and "right" must be objects. Everything is checked, and a damaged tree
// ends the program with a message that names the file.
template <class Node, class ReadLeaf>
std::unique_ptr<Node> readTreeNodes(const rapidjson::Value& root, const std::string& file,
                                    const tFeatureTable& features, const tTreeNodeReading<Node, ReadLeaf>& how) {
    using Split = typename tTreeNodeReading<Node, ReadLeaf>::Split;
    auto tree = std::make_unique<Node>();
    // Node objects still to read, each with the node it fills in; children are made empty by
    // their split and filled when their object is taken from the stack.
    std::vector<std::pair<const rapidjson::Value*, Node*>> pending{{&root, tree.get()}};
    while (!pending.empty()) {
        const auto [object, node] = pending.back();
        pending.pop_back();
        json::asObject(*object, "node", file);
        if (const rapidjson::Value* leaf = json::findMember(*object, how.leafMember)) {
            node->template emplace<2>(how.readLeaf(*leaf));
            continue;
        }
        tSplitHead head = readSplitHead(*object, features, file);
        auto split = std::make_unique<Split>();
        split->featureIndex = head.featureIndex;
        split->condition = std::move(head.condition);
        split->weight = head.weight;
        std::unique_ptr<Node>& first = (*split).*how.first;
        std::unique_ptr<Node>& second = (*split).*how.second;
        first = std::make_unique<Node>();
        second = std::make_unique<Node>();
        pending.push_back({&json::objectMember(*object, "right", file), second.get()});
        pending.push_back({&json::objectMember(*object, "left", file), first.get()});
        node->template emplace<1>(std::move(split));
    }
    return tree;
}

} // namespace koML
