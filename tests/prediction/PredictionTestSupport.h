/*
 * Builds the inputs of the classification prediction tests. The attribute makers pick a factory by
 * indexing a table with the data type id. tableOf gives a feature table that only points at
 * attributes, so the caller must keep them alive at least as long as the table. leaf, split, tree
 * and forest put trees together from the bottom up. Each child node is a unique_ptr moved into its
 * parent split, so one expression builds a whole forest.
 */
#pragma once

// Builders of the prediction tests: attributes, feature tables, hand-made compact trees and
// forests, and model folders saved from them.

#include "classifiers/ForestClassifier.h"
#include "core/Attribute.h"
#include "trees/ClassificationTree.h"
#include "core/FeatureTable.h"
#include "core/SplitCondition.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace predictionTest {

using namespace koML;

inline std::unique_ptr<IAttribute> numerical(tDataTypeId type, const std::string& name, DataValue min, DataValue max) {
    // type indexes the maker table directly, so it must be one of the data type ids the table
    // covers.
    return makeNumericalAttribute[type](name, tBounds{min, max});
}

inline std::unique_ptr<IAttribute> nominal(tDataTypeId type, const std::string& name, std::vector<std::string> values,
                                           bool ordered = false) {
    return makeNominalAttribute[type](name, std::move(values), ordered);
}

// A table over attributes that the caller keeps alive; feature k is named after its attribute.
inline std::unique_ptr<tFeatureTable> tableOf(std::initializer_list<const IAttribute*> attributes) {
    auto table = std::make_unique<tFeatureTable>();
    for (const IAttribute* attribute : attributes) {
        // Each feature name is copied from its attribute's own name, so names and attributes stay
        // in step by position. That position is the feature index that split() takes.
        table->names.push_back(asAttribute(*attribute).name);
        table->attributes.push_back(attribute);
    }
    return table;
}

inline std::unique_ptr<tClassificationNode> leaf(std::vector<float> weights) {
    tClassificationLeaf node;
    // classCount is taken from the list, so a leaf with weights {3, 1} is a two-class leaf; trees
    // in one forest are expected to agree on this count.
    node.classCount = weights.size();
    node.classWeights = std::make_unique<float[]>(weights.size());
    // Each weight is copied into the leaf's own array, so the argument vector is not kept.
    for (std::size_t c = 0; c < weights.size(); ++c) node.classWeights[c] = weights[c];
    return std::make_unique<tClassificationNode>(std::move(node));
}

inline std::unique_ptr<tClassificationNode> split(std::uint64_t feature, SplitCondition condition, float weight,
                                                  std::unique_ptr<tClassificationNode> first,
                                                  std::unique_ptr<tClassificationNode> second) {
    // The split takes ownership of both children. In the tests, a value below the threshold leads
    // to the first child.
    return std::make_unique<tClassificationNode>(std::make_unique<tClassificationSplit>(
        feature, std::move(condition), weight, std::move(first), std::move(second)));
}

inline SplitCondition below(float threshold) { return makeThresholdCondition(DataValue(threshold)); }
inline SplitCondition valueSet(std::vector<bool> set) { return makeValueSetCondition(std::move(set)); }

inline tWeightedClassificationTree tree(std::unique_ptr<tClassificationNode> root, float weight = 1.0f) {
    return tWeightedClassificationTree{std::move(root), weight};
}

template <class... Trees>
std::vector<tWeightedClassificationTree> forest(Trees&&... trees) {
    std::vector<tWeightedClassificationTree> list;
    (list.push_back(std::forward<Trees>(trees)), ...);
    return list;
}

} // namespace predictionTest
