/*
 * Builds the fixtures shared by the model-store tests. tStoreMetadata owns a metadata of nine
 * input features of mixed types and five nominal label attributes, one per label type. It hands
 * out feature tables over the inputs only. TreeMaker keeps a reference to such a metadata and a
 * seeded 64-bit Mersenne Twister. From these it draws feature values, instances, classification
 * trees, value trees, and the forest, one-versus-rest and one-versus-one classifiers built from
 * them. Every draw advances the one generator, so what a maker returns depends on its seed and on
 * the order in which its methods are called.
 */
#pragma once

// Fixtures of the model-store tests: a metadata of mixed feature types, random compact trees over
// it, and classifiers of every saved kind built from such trees (scratch folders and file helpers
// come from tests/support).

#include "classifiers/ForestClassifier.h"
#include "classifiers/OvoForestClassifier.h"
#include "classifiers/OvrForestClassifier.h"
#include "classifiers/ValueForestClassifier.h"
#include "core/Attribute.h"
#include "core/FeatureTable.h"
#include "core/Json.h"
#include "core/JsonParse.h"
#include "core/Metadata.h"
#include "store/classification/ClassificationTreeJson.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace storeTest {

// A JSON text parsed as every reader parses it.
inline rapidjson::Document parse(const std::string& json) {
    rapidjson::Document document;
    koML::json::parse(json, document);
    return document;
}

namespace fs = std::filesystem;

// True when the text is `prefix`, 16 characters of "0-9A-Za-z", then `suffix`: the form of the
// tree files and sub-model folders named in a summary.
inline bool isRandomPath(const std::string& text, const std::string& prefix, const std::string& suffix = "") {
    // Example: prefix "tree-store/" (11 characters) and suffix ".json" (5) need a text of exactly
    // 32 characters. Checking the length first also keeps both compares and the character range
    // inside the text.
    if (text.size() != prefix.size() + 16 + suffix.size()) return false;
    if (text.compare(0, prefix.size(), prefix) != 0 || text.compare(prefix.size() + 16, suffix.size(), suffix) != 0)
        return false;
    // Each of the 16 middle characters goes to isalnum as an unsigned char, because passing a
    // negative char value to isalnum is undefined.
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                       text.begin() + static_cast<std::ptrdiff_t>(prefix.size() + 16),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Names of the entries of a folder, sorted.
inline std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    // directory_iterator visits entries in no specified order, so sorting lets tests compare the
    // result with a fixed list.
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Input features of every kind the trees split on, and one nominal label attribute per label type.
struct tStoreMetadata {
    // Owns the attributes, and featureMap points into them.
    koML::tMetadata metadata;
    // Input feature names in the order they were added. This is the feature order of every table()
    // and of every TreeMaker instance, and it never holds the labels.
    std::vector<std::string> inputs;

    // The raw pointer stays valid as attributes grows, because a reallocation moves only the
    // unique_ptr and not the attribute it owns.
    const koML::IAttribute* add(std::unique_ptr<koML::IAttribute> attribute, const std::string& feature) {
        const koML::IAttribute* pointer = attribute.get();
        metadata.attributes.push_back(std::move(attribute));
        metadata.featureMap.emplace(feature, pointer);
        return pointer;
    }

    tStoreMetadata() {
        using namespace koML;
        // Both lambdas register an input, so the order of the calls below fixes the feature
        // indices 0 to 8 that the tests rely on.
        auto numerical = [&](tDataTypeId id, const std::string& name, DataValue min, DataValue max) {
            add(makeNumericalAttribute[id](name, tBounds{min, max}), name);
            inputs.push_back(name);
        };
        auto nominal = [&](tDataTypeId id, const std::string& name, std::vector<std::string> values, bool ordered) {
            add(makeNominalAttribute[id](name, std::move(values), ordered), name);
            inputs.push_back(name);
        };
        numerical(dataTypeF32, "length", DataValue(0.0f), DataValue(10.0f));
        numerical(dataTypeF64, "height", DataValue(-100.0), DataValue(100.0));
        nominal(dataTypeU8, "colour", {"red", "green", "blue", "grey"}, false);
        nominal(dataTypeU16, "size", {"small", "medium", "large"}, true);
        numerical(dataTypeI32, "count", DataValue(-50), DataValue(50));
        numerical(dataTypeBool, "flag", DataValue(false), DataValue(true));
        // "big" spans the whole u64 range, since ~0ull is its largest value.
        numerical(dataTypeU64, "big", DataValue(0ull), DataValue(~0ull));
        numerical(dataTypeI8, "tiny", DataValue(static_cast<signed char>(-128)), DataValue(static_cast<signed char>(127)));
        // "nothing" is of the void type with empty bounds, so thresholds drawn on it are an empty
        // DataValue.
        numerical(dataTypeVoid, "nothing", DataValue(), DataValue());
        // Labels are entered in the metadata under "label-…" names but never pushed to inputs, so
        // no table or instance includes them.
        labels[0] = add(makeNominalAttribute[dataTypeBool]("yes-no", {"no", "yes"}, false), "label-bool");
        labels[1] = add(makeNominalAttribute[dataTypeU8]("species", {"setosa", "versicolor", "virginica"}, false),
                        "label-u8");
        labels[2] = add(makeNominalAttribute[dataTypeU16]("grade", {"a", "b", "c", "d"}, false), "label-u16");
        labels[3] = add(makeNominalAttribute[dataTypeU32]("kind", {"x", "y", "z"}, false), "label-u32");
        labels[4] = add(makeNominalAttribute[dataTypeU64]("level", {"l0", "l1", "l2", "l3", "l4"}, false),
                        "label-u64");
    }

    // labels is filled in the order bool, u8, u16, u32, u64. labelTypeIndex<T> must follow the
    // same order for label<T>() to return the attribute of type T.
    template <class T>
    const koML::IAttribute* label() const {
        return labels[koML::labelTypeIndex<T>];
    }

    // Builds a new table on each call, holding pointers taken from featureMap. The table does not
    // own them, so it must not outlive this object.
    std::unique_ptr<koML::tFeatureTable> table() const {
        auto table = std::make_unique<koML::tFeatureTable>();
        for (const std::string& name : inputs) {
            table->names.push_back(name);
            table->attributes.push_back(metadata.featureMap.at(name));
        }
        return table;
    }

    // Null until the constructor body fills all five entries. The default initializer runs before
    // the body wherever the member is declared.
    const koML::IAttribute* labels[5] = {};
};

// Random values, trees and instances over the metadata's input features (fixed seeds: the trees
// are fixtures, not code under test).
class TreeMaker {
public:
    // The maker keeps only a reference, so the store must outlive it. Makers given the same seed
    // produce the same sequence of fixtures.
    explicit TreeMaker(const tStoreMetadata& store, std::uint64_t seed = 7) : store(store), random(seed) {}

    // A nominal attribute gets a uniform code below valueCount, stored in the attribute's type, so
    // a bool nominal maps code 0 to false. Other attributes draw within the bounds the store gives
    // them.
    koML::DataValue value(const koML::Attribute& attribute) {
        using namespace koML;
        if (attribute.isNominal()) {
            const std::uint64_t code = random() % attribute.valueCount();
            switch (attribute.dataType) {
            case dataTypeBool: return DataValue(code != 0);
            case dataTypeU8: return DataValue(static_cast<unsigned char>(code));
            case dataTypeU16: return DataValue(static_cast<unsigned short>(code));
            case dataTypeU32: return DataValue(static_cast<unsigned int>(code));
            case dataTypeU64: return DataValue(static_cast<unsigned long long>(code));
            default: return DataValue();
            }
        }
        switch (attribute.dataType) {
        case dataTypeF32: return DataValue(std::uniform_real_distribution<float>(0.0f, 10.0f)(random));
        case dataTypeF64: return DataValue(std::uniform_real_distribution<double>(-100.0, 100.0)(random));
        // random() % 101 runs from 0 to 100, so subtracting 50 gives -50 to 50, the bounds of
        // "count".
        case dataTypeI32: return DataValue(static_cast<int>(random() % 101) - 50);
        case dataTypeBool: return DataValue(random() % 2 == 1);
        case dataTypeU64: return DataValue(static_cast<unsigned long long>(random()));
        // random() % 256 runs from 0 to 255, and subtracting 128 then casting to signed char gives
        // -128 to 127, the bounds of "tiny".
        case dataTypeI8: return DataValue(static_cast<signed char>(random() % 256 - 128));
        // The void "nothing" feature, like any type not listed, gets an empty DataValue without
        // consuming a draw.
        default: return DataValue();
        }
    }

    koML::tInstance instance() {
        koML::tInstance values;
        for (const std::string& name : store.inputs)
            values.push_back(value(koML::asAttribute(*store.metadata.featureMap.at(name))));
        return values;
    }

    std::unique_ptr<koML::tClassificationNode> leaf(std::uint64_t classCount) {
        koML::tClassificationLeaf leaf;
        leaf.classCount = classCount;
        leaf.classWeights = std::make_unique<float[]>(classCount);
        // A weight is 0 when the draw modulo 4 is 0, otherwise uniform in [0, 9). The zero branch
        // consumes one draw and the other branch two.
        for (std::uint64_t c = 0; c < classCount; ++c)
            leaf.classWeights[c] = random() % 4 == 0 ? 0.0f : std::uniform_real_distribution<float>(0.0f, 9.0f)(random);
        return std::make_unique<koML::tClassificationNode>(std::move(leaf));
    }

    // A random split feature and a condition of the kind its attribute tests.
    std::pair<std::uint64_t, koML::SplitCondition> splitRule() {
        // The index is uniform over the inputs, so it is always valid for any table from
        // store.table().
        const std::uint64_t feature = random() % store.inputs.size();
        const koML::Attribute& attribute = koML::asAttribute(*store.metadata.featureMap.at(store.inputs[feature]));
        // A numerical feature takes a threshold drawn like an instance value. A nominal feature
        // takes one random flag per value, for example four flags for "colour".
        if (!attribute.isNominal()) return {feature, koML::makeThresholdCondition(value(attribute))};
        std::vector<bool> set(attribute.valueCount());
        for (std::size_t i = 0; i < set.size(); ++i) set[i] = random() % 2 == 1;
        return {feature, koML::makeValueSetCondition(std::move(set))};
    }

    std::unique_ptr<koML::tClassificationNode> tree(std::uint64_t classCount, int depth) {
        // depth bounds the number of splits on any path, and a one-in-five draw ends a branch
        // early. tree(c, 0) returns a leaf without that draw, because of the short circuit.
        if (depth == 0 || random() % 5 == 0) return leaf(classCount);
        auto [feature, condition] = splitRule();
        // The weight is drawn before the children, and the first child before the second. Changing
        // this order changes every tree that a given seed yields.
        const float weight = std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
        auto first = tree(classCount, depth - 1);
        auto second = tree(classCount, depth - 1);
        return std::make_unique<koML::tClassificationNode>(std::make_unique<koML::tClassificationSplit>(
            feature, std::move(condition), weight, std::move(first), std::move(second)));
    }

    template <class T>
    std::unique_ptr<koML::tValueNode<T>> valueTree(std::uint64_t classCount, int depth) {
        if (depth == 0 || random() % 5 == 0)
            return std::make_unique<koML::tValueNode<T>>(std::in_place_index<2>, koML::labelOfClass<T>(random() % classCount));
        auto split = std::make_unique<koML::tValueSplit<T>>();
        // The pair from splitRule is assigned straight into the split's feature index and
        // criterion. Unlike tree(), no split weight is drawn here.
        std::tie(split->featureIndex, split->criterion) = splitRule();
        split->first = valueTree<T>(classCount, depth - 1);
        split->second = valueTree<T>(classCount, depth - 1);
        return std::make_unique<koML::tValueNode<T>>(std::in_place_index<1>, std::move(split));
    }

    template <class T>
    std::unique_ptr<koML::Classifier<T>> valueForest(std::uint64_t classCount, std::size_t treeCount = 5) {
        std::vector<koML::tWeightedValueTree<T>> trees;
        for (std::size_t i = 0; i < treeCount; ++i)
            trees.push_back({valueTree<T>(classCount, 6), std::uniform_real_distribution<float>(0.1f, 2.0f)(random)});
        return std::make_unique<koML::ValueForestClassifier<T>>(store.table(), std::move(trees), classCount);
    }

    std::vector<koML::tWeightedClassificationTree> trees(std::uint64_t classCount, std::size_t count) {
        std::vector<koML::tWeightedClassificationTree> result;
        for (std::size_t i = 0; i < count; ++i)
            result.push_back({tree(classCount, 6), std::uniform_real_distribution<float>(0.1f, 2.0f)(random)});
        return result;
    }

    template <class T>
    std::unique_ptr<koML::Classifier<T>> forest(std::uint64_t classCount, std::size_t treeCount = 5) {
        return koML::makeForestClassifier<T>(store.table(), trees(classCount, treeCount));
    }

    // Bool sub-forests (value forests with `values`).
    std::vector<std::unique_ptr<koML::Classifier<bool>>> subForests(std::size_t count, bool values = false) {
        std::vector<std::unique_ptr<koML::Classifier<bool>>> result;
        // Each sub-forest is a two-class bool classifier of three trees, either a value forest or
        // a weighted-tree forest.
        for (std::size_t i = 0; i < count; ++i) result.push_back(values ? valueForest<bool>(2, 3) : forest<bool>(2, 3));
        return result;
    }

    template <class T>
    std::unique_ptr<koML::Classifier<T>> oneVsRest(std::uint64_t classCount, bool valueForests = false) {
        // One bool sub-forest per class.
        return koML::makeOvrForestClassifier<T>(store.table(), subForests(classCount, valueForests));
    }

    template <class T>
    std::unique_ptr<koML::Classifier<T>> oneVsOne(std::uint64_t classCount) {
        // One sub-forest per unordered pair of classes, so classCount 4 gives 4 * 3 / 2 = 6.
        return koML::makeOvoForestClassifier<T>(
            store.table(), koML::tPairwiseClassifiers{classCount, subForests(classCount * (classCount - 1) / 2)});
    }

private:
    const tStoreMetadata& store;
    std::mt19937_64 random;
};

} // namespace storeTest
