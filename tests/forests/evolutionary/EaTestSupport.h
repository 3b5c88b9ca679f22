#pragma once

// Trees and problems for the evolutionary-forest tests: random compact trees over a small problem
// with a float and a nominal feature, a token form of trees (compact or flat) to compare shapes,
// conditions and leaves, and validity checks.

#include "core/Attribute.h"
#include "trees/ClassificationTree.h"
#include "core/FeatureTable.h"
#include "forests/evolutionary/EaSearch.h"
#include "forests/evolutionary/FlatTree.h"
#include "growers/common/Problem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace eaTest {

inline constexpr float inf = std::numeric_limits<float>::infinity();
inline constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// A tree in pre-order, one token per node: "S<feature>:<condition>:<weight>" for a split (followed
// by its first, then its second subtree), "L<class weights>" for a leaf. `ends[i]` is one past the
// last token of the subtree at token i.
struct tTreeTokens {
    std::vector<std::string> tokens;
    std::vector<std::size_t> ends;

    // The tokens with the subtree at token `at` replaced by the subtree at token `from` of `other`.
    std::vector<std::string> grafted(std::size_t at, const tTreeTokens& other, std::size_t from) const {
        std::vector<std::string> result(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(at));
        result.insert(result.end(), other.tokens.begin() + static_cast<std::ptrdiff_t>(from),
                      other.tokens.begin() + static_cast<std::ptrdiff_t>(other.ends[from]));
        result.insert(result.end(), tokens.begin() + static_cast<std::ptrdiff_t>(ends[at]), tokens.end());
        return result;
    }
};

inline std::string conditionText(const koML::SplitCondition& condition) {
    std::ostringstream text;
    if (condition.index() == 0) {
        const koML::DataValue& value = std::get<0>(condition);
        if (value.index() == koML::dataTypeF32) {
            text << "t" << std::get<float>(value);
        } else {
            text << "t?" << value.index();
            std::visit(
                [&text](const auto& v) {
                    if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) text << ":" << +v;
                },
                value);
        }
    } else {
        text << "s";
        if (!std::get<1>(condition)) text << "-";
        else
            for (bool bit : *std::get<1>(condition)) text << (bit ? '1' : '0');
    }
    return text.str();
}

inline tTreeTokens tokensOf(const koML::tClassificationNode& root) {
    tTreeTokens result;
    // (node, token index of its parent to close when this subtree ends); an explicit stack.
    std::vector<std::pair<const koML::tClassificationNode*, bool>> stack{{&root, false}};
    std::vector<std::size_t> open;
    while (!stack.empty()) {
        auto [node, closing] = stack.back();
        stack.pop_back();
        if (closing) {
            result.ends[open.back()] = result.tokens.size();
            open.pop_back();
            continue;
        }
        std::ostringstream text;
        if (node->index() == 1) {
            const koML::tClassificationSplit& split = *std::get<1>(*node);
            text << "S" << split.featureIndex << ":" << conditionText(split.condition) << ":" << split.weight;
            open.push_back(result.tokens.size());
            result.tokens.push_back(text.str());
            result.ends.push_back(0);
            stack.emplace_back(nullptr, true);
            stack.emplace_back(split.second.get(), false);
            stack.emplace_back(split.first.get(), false);
        } else {
            const koML::tClassificationLeaf& leaf = std::get<2>(*node);
            text << "L";
            for (std::uint64_t c = 0; c < leaf.classCount; ++c) text << leaf.classWeights[c] << ",";
            result.tokens.push_back(text.str());
            result.ends.push_back(result.tokens.size());
        }
    }
    return result;
}

// The nodes of a tree in pre-order (first child before second), as tokensOf numbers them.
template <class Node>
std::vector<Node*> preorder(Node& root) {
    std::vector<Node*> nodes;
    std::vector<Node*> stack{&root};
    while (!stack.empty()) {
        Node* node = stack.back();
        stack.pop_back();
        nodes.push_back(node);
        if (node->index() == 1) {
            stack.push_back(std::get<1>(*node)->second.get());
            stack.push_back(std::get<1>(*node)->first.get());
        }
    }
    return nodes;
}

// A copy of `into` with its node number `at` replaced by a copy of node number `from` of `source`.
inline std::unique_ptr<koML::tClassificationNode> grafted(const koML::tClassificationNode& into, std::size_t at,
                                                          const koML::tClassificationNode& source, std::size_t from) {
    std::unique_ptr<koML::tClassificationNode> copy = koML::copyClassificationTree(into);
    std::unique_ptr<koML::tClassificationNode> graft = koML::copyClassificationTree(*preorder(source)[from]);
    if (at == 0) return graft;
    *preorder(*copy)[at] = std::move(*graft);
    return copy;
}

// Every split has two children and a feature index below `featureCount`; every leaf has
// `classCount` weights; nothing is empty. Counts the nodes.
inline ::testing::AssertionResult isValidTree(const koML::tClassificationNode* root, std::size_t featureCount,
                                              std::uint64_t classCount) {
    std::vector<const koML::tClassificationNode*> stack{root};
    while (!stack.empty()) {
        const koML::tClassificationNode* node = stack.back();
        stack.pop_back();
        if (node == nullptr) return ::testing::AssertionFailure() << "missing node";
        if (node->index() == 1) {
            const koML::tClassificationSplit* split = std::get<1>(*node).get();
            if (split == nullptr) return ::testing::AssertionFailure() << "empty split";
            if (split->featureIndex >= featureCount) return ::testing::AssertionFailure() << "feature index";
            stack.push_back(split->first.get());
            stack.push_back(split->second.get());
        } else if (node->index() == 2) {
            const koML::tClassificationLeaf& leaf = std::get<2>(*node);
            if (leaf.classCount != classCount || !leaf.classWeights)
                return ::testing::AssertionFailure() << "leaf of " << leaf.classCount << " classes";
        } else {
            return ::testing::AssertionFailure() << "empty node";
        }
    }
    return ::testing::AssertionSuccess();
}

// The flat form of a compact tree, and the tokens of a flat tree (as its compact form has them).
inline koML::ea::tFlatTree flat(const koML::tClassificationNode& root, const koML::tFeatureTable& table) {
    return koML::ea::tFlatTree::fromTree(root, table);
}
inline tTreeTokens tokensOf(const koML::ea::tFlatTree& tree) { return tokensOf(*tree.toTree()); }

// A flat tree is laid out in pre-order (every split's first child follows it, its second child
// starts where the first's subtree ends, the last subtree ends at the end) and is valid as a tree.
inline ::testing::AssertionResult isValidTree(const koML::ea::tFlatTree& tree, std::size_t featureCount,
                                              std::uint64_t classCount) {
    if (tree.size() == 0 || tree.subtreeEnd(0) != tree.size()) return ::testing::AssertionFailure() << "layout";
    for (std::size_t p = 0; p < tree.size(); ++p)
        if (!tree.isLeaf(p) && (tree[p].second <= p + 1 || tree[p].second != tree.subtreeEnd(p + 1)))
            return ::testing::AssertionFailure() << "second child of " << p;
    return isValidTree(tree.toTree().get(), featureCount, classCount);
}

// A problem of two inputs (f0: f32 in [0, 10], f1: nominal of 4 values) and `classCount` classes,
// with the rows given; owns everything its views and feature tables point to.
template <class T>
struct tTwoFeatures {
    tTwoFeatures(const std::vector<float>& xs, const std::vector<unsigned char>& codes,
                 const std::vector<T>& labels, std::size_t classCount)
        : problem(xs.size()) {
        problem.input<float>(greedyTest::numerical<float>("x", 0.0f, 10.0f), xs);
        problem.input<unsigned char>(greedyTest::nominal<unsigned char>("n", 4), codes);
        problem.output<T>(classCount, labels);
    }
    std::unique_ptr<koML::tFeatureTable> table() const { return koML::makeFeatureTable(problem.io); }
    const koML::Attribute& attribute(std::size_t feature) const {
        return koML::asAttribute(*problem.io.inputs[feature]->attribute);
    }

    greedyTest::tProblem problem;
};

// `count` random rows over the two features (x in [0, 10) in steps of 0.01, a random code of 4)
// with the label labelOf(x, code, random), a class code below `classCount`.
template <class T, class LabelOf>
tTwoFeatures<T> randomRows(std::size_t count, std::size_t classCount, unsigned seed, LabelOf labelOf) {
    std::mt19937_64 random(seed);
    std::vector<float> xs;
    std::vector<unsigned char> codes;
    std::vector<T> labels;
    for (std::size_t r = 0; r < count; ++r) {
        xs.push_back(static_cast<float>(random() % 1000) / 100.0f);
        codes.push_back(static_cast<unsigned char>(random() % 4));
        labels.push_back(static_cast<T>(labelOf(xs.back(), codes.back(), random)));
    }
    return tTwoFeatures<T>(xs, codes, labels, classCount);
}

// Random compact trees over the two features above: thresholds in [0, 10] on f0, value sets of 4 on
// f1, leaves of `classCount` distinct weights (so that every leaf token is unique).
class tTreeMaker {
public:
    explicit tTreeMaker(std::uint64_t classCount, unsigned seed = 5) : classCount(classCount), random(seed) {}

    std::unique_ptr<koML::tClassificationNode> leaf() {
        koML::tClassificationLeaf leaf;
        leaf.classCount = classCount;
        leaf.classWeights = std::make_unique<float[]>(classCount);
        for (std::uint64_t c = 0; c < classCount; ++c) leaf.classWeights[c] = static_cast<float>(++serial);
        return std::make_unique<koML::tClassificationNode>(std::in_place_index<2>, std::move(leaf));
    }

    std::unique_ptr<koML::tClassificationNode> split(std::unique_ptr<koML::tClassificationNode> first,
                                                     std::unique_ptr<koML::tClassificationNode> second) {
        const std::uint64_t feature = random() % 2;
        koML::SplitCondition condition;
        if (feature == 0) {
            condition = koML::makeThresholdCondition(koML::DataValue(static_cast<float>(random() % 11)));
        } else {
            std::vector<bool> set(4);
            for (std::size_t i = 0; i < 4; ++i) set[i] = random() % 2 == 1;
            condition = koML::makeValueSetCondition(std::move(set));
        }
        return std::make_unique<koML::tClassificationNode>(std::make_unique<koML::tClassificationSplit>(
            feature, std::move(condition), static_cast<float>(++serial), std::move(first), std::move(second)));
    }

    // A tree of about `splits` splits: leaves are split one after another at random places.
    std::unique_ptr<koML::tClassificationNode> tree(std::size_t splits) {
        std::unique_ptr<koML::tClassificationNode> root = leaf();
        for (std::size_t s = 0; s < splits; ++s) {
            koML::tClassificationNode* node = root.get();
            while (node->index() == 1) {
                auto& split = *std::get<1>(*node);
                node = random() % 2 ? split.second.get() : split.first.get();
            }
            *node = std::move(*this->split(leaf(), leaf()));
        }
        return root;
    }

    std::uint64_t classCount;
    std::mt19937_64 random;
    std::uint64_t serial = 0;
};

} // namespace eaTest
