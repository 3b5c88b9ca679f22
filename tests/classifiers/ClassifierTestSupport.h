#pragma once

// Hand-made trees, feature tables and labelled data for the classifier tests.

#include "classifiers/Classifier.h"
#include "classifiers/ForestClassifier.h"
#include "core/Attribute.h"
#include "trees/ClassificationTree.h"
#include "core/DataSet.h"
#include "core/LabeledDataSet.h"
#include "trees/PartitionTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace tovanTest {

using LabelTypes = ::testing::Types<bool, unsigned char, unsigned short, unsigned int, unsigned long long>;

inline koML::tClassWeights weights(std::vector<float> values) {
    return koML::tClassWeights(values.data(), values.size());
}

inline std::vector<float> toVector(const koML::tClassWeights& weights) {
    return std::vector<float>(std::begin(weights), std::end(weights));
}

inline std::unique_ptr<koML::tClassificationNode> leaf(std::vector<float> classWeights) {
    koML::tClassificationLeaf leaf;
    leaf.classCount = classWeights.size();
    leaf.classWeights = std::make_unique<float[]>(classWeights.size());
    for (std::size_t c = 0; c < classWeights.size(); ++c) leaf.classWeights[c] = classWeights[c];
    return std::make_unique<koML::tClassificationNode>(std::in_place_index<2>, std::move(leaf));
}

// A split on feature `feature` at a float threshold: values at or above it go to `second`.
inline std::unique_ptr<koML::tClassificationNode> split(std::uint64_t feature, float threshold,
                                                        std::unique_ptr<koML::tClassificationNode> first,
                                                        std::unique_ptr<koML::tClassificationNode> second) {
    auto node = std::make_unique<koML::tClassificationSplit>(
        feature, koML::makeThresholdCondition(koML::DataValue(std::in_place_index<10>, threshold)), 0.0f,
        std::move(first), std::move(second));
    return std::make_unique<koML::tClassificationNode>(std::in_place_index<1>, std::move(node));
}

inline koML::tInstance instance(float x) { return koML::tInstance{koML::DataValue(std::in_place_index<10>, x)}; }

// One f32 input attribute "x" in [0, 10]; owns the attribute its feature tables point to.
struct tOneFeature {
    std::unique_ptr<koML::IAttribute> attribute =
        koML::makeNumericalAttribute[koML::dataTypeF32]("x", koML::tBounds{koML::DataValue(0.0f), koML::DataValue(10.0f)});

    std::unique_ptr<koML::tFeatureTable> table() const {
        auto table = std::make_unique<koML::tFeatureTable>();
        table->names = {"x"};
        table->attributes = {attribute.get()};
        return table;
    }
};

// A learning problem held in memory: the f32 input "x" and a nominal label column over T with
// `classCount` values, one row per entry.
template <class T>
class tLabelledData {
public:
    tLabelledData(const std::vector<float>& xs, const std::vector<std::uint64_t>& labels, std::size_t classCount) {
        std::vector<std::string> names;
        for (std::size_t c = 0; c < classCount; ++c) names.push_back("c" + std::to_string(c));
        labelAttribute = koML::makeNominalAttribute[labelTypeId()]("label", names, false);
        input = std::make_unique<koML::Feature>("x", inputs.attribute.get(), xs.size());
        output = std::make_unique<koML::Feature>("label", labelAttribute.get(), labels.size());
        for (std::size_t r = 0; r < xs.size(); ++r) input->data.values<float>()[r] = xs[r];
        for (std::size_t r = 0; r < labels.size(); ++r) output->data.values<T>()[r] = static_cast<T>(labels[r]);
        problem.inputs = {input.get()};
        problem.output = output.get();
    }

    // A view over every row with the given weights (1 each when none are given).
    std::unique_ptr<koML::LabeledDataSet<T>> view(const std::vector<float>& rowWeights = {}) const {
        auto result = std::make_unique<koML::LabeledDataSet<T>>(&problem);
        for (std::uint64_t r = 0; r < output->data.rowCount(); ++r)
            result->addRow(r, rowWeights.empty() ? 1.0f : rowWeights[r]);
        return result;
    }

    static koML::tDataTypeId labelTypeId() {
        if constexpr (std::is_same_v<T, bool>) return koML::dataTypeBool;
        if constexpr (std::is_same_v<T, unsigned char>) return koML::dataTypeU8;
        if constexpr (std::is_same_v<T, unsigned short>) return koML::dataTypeU16;
        if constexpr (std::is_same_v<T, unsigned int>) return koML::dataTypeU32;
        return koML::dataTypeU64;
    }

    tOneFeature inputs;
    std::unique_ptr<koML::IAttribute> labelAttribute;
    std::unique_ptr<koML::Feature> input;
    std::unique_ptr<koML::Feature> output;
    koML::tInputOutputFeatures problem;
};

// Rows and weights of a view, for before/after comparisons.
template <class T>
struct tViewSnapshot {
    std::vector<std::pair<std::uint64_t, float>> rows;
    float total = 0.0f;
    std::vector<float> classWeights;

    explicit tViewSnapshot(const koML::LabeledDataSet<T>& view) : total(view.total()) {
        for (const auto& row : view.rows()) rows.emplace_back(row.row, row.weight);
        classWeights.assign(view.classWeights(), view.classWeights() + view.classCount());
    }
    bool operator==(const tViewSnapshot&) const = default;
};

// A tree grower whose tree is one leaf holding the view it was given, so that every leaf of the
// forest shows the class weights of that tree's sample. It notes the threads it ran on and its own
// destruction (a real grower keeps no such state).
template <class T>
class SampleLeafGrower : public koML::PartitionTreeGrower<T> {
public:
    explicit SampleLeafGrower(std::atomic<int>* destroyed = nullptr) : destroyed(destroyed) {}
    ~SampleLeafGrower() override {
        if (destroyed) ++*destroyed;
    }
    std::unique_ptr<koML::tPartitionNode<T>> grow(const koML::LabeledDataSet<T>& data) const override {
        {
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        }
        return koML::makePartitionLeaf<T>(data.clone());
    }

    mutable std::mutex mutex;
    mutable std::set<std::thread::id> threads;
    std::atomic<int>* destroyed;
};

// A tree grower for which no memory is left: every tree fails to allocate.
template <class T>
class OutOfMemoryGrower : public koML::PartitionTreeGrower<T> {
public:
    std::unique_ptr<koML::tPartitionNode<T>> grow(const koML::LabeledDataSet<T>&) const override {
        throw std::bad_alloc();
    }
};

// The class weights of the leaf of every tree of a forest of single-leaf trees, in tree order.
template <class T>
std::vector<std::vector<float>> leafWeights(const koML::Classifier<T>& classifier) {
    std::vector<std::vector<float>> result;
    for (const auto& tree : dynamic_cast<const koML::ForestClassifier<T>&>(classifier).trees) {
        const auto& leaf = std::get<2>(*tree.root);
        result.emplace_back(leaf.classWeights.get(), leaf.classWeights.get() + leaf.classCount);
    }
    return result;
}

} // namespace tovanTest
