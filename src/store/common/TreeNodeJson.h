#pragma once

// The node objects that every kind of tree file shares. A node object is a leaf, recognised by the
// one member that only leaves carry, or a split:
//   {"weight", "featureIndex", "threshold" (by the threshold's own data type; none for the empty
//    value) or "partition" (one boolean per value code), "left", "right"}
// "left" is the first child (the attribute's test is false), "right" the second; the splits of
// value trees carry no "weight". The tree kinds differ in their leaves, in the members of their
// splits before the children (the split's head) and in their node types, which all have the shape
// std::variant<std::monostate, std::unique_ptr<Split>, Leaf> with a Split holding `featureIndex`,
// a rule and two child pointers. Both directions walk the tree with an explicit stack, so any depth
// is safe.

#include "core/Attribute.h"
#include "trees/CompiledForest.h"
#include "core/FeatureTable.h"
#include "core/Json.h"
#include "core/SplitCondition.h"
#include "store/common/ModelFolder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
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

// The members of a split object before its children in the trees whose splits carry a weight
// (classification and regression trees): "weight", "featureIndex" and the rule of `condition`.
struct tWeightedSplitHead {
    template <class Split, class Handler>
    bool write(const Split& split, Handler& out) const {
        jsonKey(out, "weight");
        if (!out.Double(static_cast<double>(split.weight))) return false;
        jsonKey(out, "featureIndex");
        out.Uint64(split.featureIndex);
        return splitConditionToJson(split.condition, out);
    }
    template <class Split>
    void read(const rapidjson::Value& node, Split& split, const tFeatureTable& features, const std::string& file) const;
};

// How one kind of tree is written: the children of its splits, its leaf objects (the whole
// object, braces included), the writer named in the messages of a malformed tree, and the members
// of a split before its children (Head::write(const Split&, Handler&) -> false for a NaN or an
// infinity).
template <class Node, class WriteLeaf, class Head = tWeightedSplitHead>
struct tTreeNodeWriting {
    using Split = typename std::variant_alternative_t<1, Node>::element_type;
    std::unique_ptr<Node> Split::*first;
    std::unique_ptr<Node> Split::*second;
    WriteLeaf writeLeaf; // bool(const Leaf&, Handler&)
    std::string_view writer;
    Head head{};
};

// Emits the node with its whole subtree as one JSON object, depth-first, the first subtree before
// the second. Returns false when a number is NaN or infinite (the handler is then left
// unfinished). A missing child or an empty node raises tModelStoreFailure.
template <class Node, class WriteLeaf, class Head, class Handler>
bool writeTreeNodes(const Node& root, Handler& out, const tTreeNodeWriting<Node, WriteLeaf, Head>& how) {
    using Split = typename tTreeNodeWriting<Node, WriteLeaf, Head>::Split;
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
        out.StartObject();
        return how.head.write(**split, out);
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

// The head of a value tree's split ("featureIndex" and the rule, no "weight"), read as value-tree
// files define it: an absent "featureIndex" is 0; a nominal attribute's rule starts with every code
// in the set and element k of an absent or short "partition" sets code k only when it is the literal
// true; a numerical attribute's "threshold" is, when absent, 0 of the attribute's data type, for
// "bool" true only as the literal true, for the integer types the 64-bit pattern of any JSON integer
// cut to the type's width, for "f32" the nearest float. What would read out of range or is of the
// wrong kind ends the program with a message naming the file: a "featureIndex" that is not an
// unsigned integer or not below the number of features, a "partition" that is not an array or
// longer than the attribute's values, an integer threshold that is not an integer, a floating-point
// threshold that is not a number. The weight of the result is 0.
tSplitHead readValueSplitHead(const rapidjson::Value& node, const tFeatureTable& features, const std::string& file);

// The head of a regression tree's split, read as regression tree files define it: an absent
// "weight", "featureIndex" or numeric "threshold" is 0, an absent "bool" threshold false, an absent
// "partition" every code; "bool" thresholds and the elements of "partition" are true only as the
// literal true. A member that is present is checked as readSplitHead checks it (kind and range),
// and so are the feature index and the length of "partition".
tSplitHead readRegressionSplitHead(const rapidjson::Value& node, const tFeatureTable& features,
                                   const std::string& file);

// The split head of regression trees (readRegressionSplitHead).
struct tRegressionSplitHead : tWeightedSplitHead {
    template <class Split>
    void read(const rapidjson::Value& node, Split& split, const tFeatureTable& features, const std::string& file) const {
        tSplitHead head = readRegressionSplitHead(node, features, file);
        split.featureIndex = head.featureIndex;
        split.condition = std::move(head.condition);
        split.weight = head.weight;
    }
};

template <class Split>
void tWeightedSplitHead::read(const rapidjson::Value& node, Split& split, const tFeatureTable& features,
                              const std::string& file) const {
    tSplitHead head = readSplitHead(node, features, file);
    split.featureIndex = head.featureIndex;
    split.condition = std::move(head.condition);
    split.weight = head.weight;
}

// How one kind of tree is read: the member that makes a node object a leaf, the children of its
// splits, the leaf reader, which gets that member's value, and the reader of a split's members
// before its children (Head::read(const rapidjson::Value& node, Split&, const tFeatureTable&,
// const std::string& file), which fills the split's own fields).
template <class Node, class ReadLeaf, class Head = tWeightedSplitHead>
struct tTreeNodeReading {
    using Split = typename std::variant_alternative_t<1, Node>::element_type;
    std::string_view leafMember;
    std::unique_ptr<Node> Split::*first;
    std::unique_ptr<Node> Split::*second;
    ReadLeaf readLeaf; // Leaf(const rapidjson::Value&)
    Head head{};
};

// Rebuilds a tree from its JSON object. An object with the leaf member is a leaf, any other object
// a split whose "left" and "right" must be objects. Everything is checked, and a damaged tree
// ends the program with a message that names the file.
template <class Node, class ReadLeaf, class Head>
std::unique_ptr<Node> readTreeNodes(const rapidjson::Value& root, const std::string& file,
                                    const tFeatureTable& features, const tTreeNodeReading<Node, ReadLeaf, Head>& how) {
    using Split = typename tTreeNodeReading<Node, ReadLeaf, Head>::Split;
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
        auto split = std::make_unique<Split>();
        how.head.read(*object, *split, features, file);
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

// Reads the head of a split object (readSplitHead, readRegressionSplitHead).
using tSplitHeadReader = tSplitHead (*)(const rapidjson::Value& node, const tFeatureTable& features,
                                        const std::string& file);

// The same tree read straight into its compiled form (leaves of `width` entries), with the checks
// of readTreeNodes in the same order and with the same messages, the splits' heads read by
// readHead: addLeaf(builder, value) reads the leaf member's value and adds the leaf.
template <class Leaf, class AddLeaf>
tCompiledTreeOf<Leaf> readCompiledTreeNodes(const rapidjson::Value& root, const std::string& file,
                                            const tFeatureTable& features, std::size_t width,
                                            std::string_view leafMember, float weight, AddLeaf addLeaf,
                                            tSplitHeadReader readHead = &readSplitHead) {
    tCompiledTreeBuilderOf<Leaf> builder(features, width);
    // Node objects still to read, each with the split that takes it as a child.
    struct tPending {
        const rapidjson::Value* object;
        std::optional<tCompiledRef> parent; // none for the root
        bool second;
    };
    std::vector<tPending> pending{{&root, std::nullopt, false}};
    tCompiledRef rootRef = 0;
    while (!pending.empty()) {
        const tPending next = pending.back();
        pending.pop_back();
        json::asObject(*next.object, "node", file);
        std::optional<tCompiledRef> ref;
        if (const rapidjson::Value* leaf = json::findMember(*next.object, leafMember)) {
            ref = addLeaf(builder, *leaf);
        } else {
            const tSplitHead head = readHead(*next.object, features, file);
            ref = builder.addSplit(head.featureIndex, head.condition);
            if (ref) {
                const rapidjson::Value& second = json::objectMember(*next.object, "right", file);
                const rapidjson::Value& first = json::objectMember(*next.object, "left", file);
                pending.push_back({&second, *ref, true});
                pending.push_back({&first, *ref, false});
            }
        }
        if (!ref) damagedModelFile(file, "the tree holds more nodes than a compiled tree can number.");
        if (next.parent) builder.setChild(*next.parent, next.second, *ref);
        else rootRef = *ref;
    }
    return builder.finish(rootRef, weight);
}

} // namespace koML
