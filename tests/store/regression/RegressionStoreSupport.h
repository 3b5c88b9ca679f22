#pragma once

// Fixtures of the regression store tests: random regression trees and forests over the mixed
// metadata of the classification store tests, and forests learnt from random rows of it.

#include "store/classification/StoreTestSupport.h"

#include "core/DataSet.h"
#include "regression/RegressionLearner.h"
#include "regression/Regressor.h"
#include "store/regression/RegressionTreeJson.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace storeTest {

// Random trees of every condition kind over tStoreMetadata's inputs (fixed seeds: the trees are
// fixtures, not code under test). Leaf values are floats for both target types, as learnt leaves
// are (their means are kept in float), so that the trees read back as they were written.
template <class R>
class RegressionTreeMaker {
public:
    explicit RegressionTreeMaker(const tStoreMetadata& store, std::uint64_t seed = 11)
        : store(store), values(store, seed), random(seed) {}

    std::unique_ptr<koML::tRegressionNode<R>> leaf() {
        koML::tRegressionLeaf<R> leaf;
        leaf.predictedValue = R(std::uniform_real_distribution<float>(-1000.0f, 1000.0f)(random));
        leaf.confidenceScore = random() % 4 == 0 ? 0.0f : std::uniform_real_distribution<float>(0.0f, 50.0f)(random);
        return std::make_unique<koML::tRegressionNode<R>>(leaf);
    }

    std::unique_ptr<koML::tRegressionNode<R>> tree(int depth) {
        if (depth == 0 || random() % 5 == 0) return leaf();
        const std::uint64_t feature = random() % store.inputs.size();
        const koML::Attribute& attribute = koML::asAttribute(*store.metadata.featureMap.at(store.inputs[feature]));
        koML::SplitCondition condition;
        if (!attribute.isNominal()) {
            condition = koML::makeThresholdCondition(values.value(attribute));
        } else {
            std::vector<bool> set(attribute.valueCount());
            for (std::size_t i = 0; i < set.size(); ++i) set[i] = random() % 2 == 1;
            condition = koML::makeValueSetCondition(std::move(set));
        }
        const float weight = std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
        auto left = tree(depth - 1);
        auto right = tree(depth - 1);
        return std::make_unique<koML::tRegressionNode<R>>(std::make_unique<koML::tRegressionSplit<R>>(
            feature, std::move(condition), weight, std::move(left), std::move(right)));
    }

    std::unique_ptr<koML::ForestRegressor<R>> forest(std::size_t treeCount) {
        std::vector<koML::tWeightedRegressionTree<R>> trees;
        for (std::size_t i = 0; i < treeCount; ++i)
            trees.push_back({tree(6), std::uniform_real_distribution<float>(0.1f, 2.0f)(random)});
        return std::make_unique<koML::ForestRegressor<R>>(store.table(), std::move(trees));
    }

    koML::tInstance instance() { return values.instance(); }

private:
    const tStoreMetadata& store;
    TreeMaker values;
    std::mt19937_64 random;
};

// Random rows over the metadata's "length" (f32), "height" (f64) and "colour" (nominal) inputs and
// a target of type R that depends on all three, so learnt trees split on every condition kind.
template <class R>
class LearningProblem {
public:
    LearningProblem(const tStoreMetadata& store, std::uint64_t rows) : rowCount(rows) {
        TreeMaker values(store, 5);
        for (const char* name : {"length", "height", "colour"}) {
            features.push_back(std::make_unique<koML::Feature>(name, store.metadata.featureMap.at(name), rows));
            io.inputs.push_back(features.back().get());
        }
        target = koML::makeNumericalAttribute[koML::dataTypeIdOf<R>]("target", koML::tBounds{R(-50), R(50)});
        features.push_back(std::make_unique<koML::Feature>("target", target.get(), rows));
        io.output = features.back().get();
        for (std::uint64_t row = 0; row < rows; ++row) {
            R y = 0;
            for (std::size_t i = 0; i < 3; ++i) {
                const koML::DataValue value = values.value(io.inputs[i]->attributeData());
                features[i]->set(row, value);
                if (i == 0) y += R(std::get<float>(value));
                if (i == 1) y += R(std::get<double>(value) / 10.0);
                if (i == 2) y += R(5 * std::get<unsigned char>(value));
            }
            features.back()->set(row, koML::DataValue(y));
        }
    }

    // A small forest learnt from every row.
    std::unique_ptr<koML::Regressor<R>> learn() const {
        koML::ValuedDataSet<R> view(&io);
        for (std::uint64_t row = 0; row < rowCount; ++row) view.addRow(row, 1.0f);
        rapidjson::Document settings;
        settings.Parse(R"({"mode": "regression", "grower-settings": {
            "forest-settings": {"type": "SimpleRegForest", "number-of-trees": 8, "sampling-proportion": 1.0,
                                "oob-proportion": 0.0},
            "tree-settings": {"type": "RdGreedyReg1D", "feature-proportion": 1.0, "max-depth": 12,
                              "desired-leaf-size": 2}}})");
        return koML::learnRegressor<R, 16u, false>(koML::readRegressionLearner(settings, io.inputs.size()), view);
    }

    std::uint64_t rowCount;
    koML::tInputOutputFeatures io;

private:
    std::unique_ptr<koML::IAttribute> target;
    std::vector<std::unique_ptr<koML::Feature>> features;
};

} // namespace storeTest
