// The three forest types of the family, built by the factory around the named tree grower and
// grown by the forest frame at concurrency 1 and 16.

#include "forests/sampling_value/SamplingValueForests.h"

#include "classifiers/ForestClassifier.h"
#include "classifiers/ValueForestClassifier.h"
#include "growers/greedy/GreedyNarrow1D.h"
#include "growers/common/Problem.h"
#include "learners/GrowerFactory.h"
#include "support/ExitTest.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <variant>

using namespace greedyTest;

namespace {

using u8 = unsigned char;

koML::tGrowerSettings settings(const std::string& forest, std::uint64_t trees, float sampling,
                               std::uint64_t maxDepth = 6) {
    return koML::tGrowerSettings{"GreedyNarrow1D", koML::tTreeSettings{maxDepth, 1, 1.0f}, forest,
                                 koML::tForestSettings{trees, sampling, 0.25f}};
}

// 90 rows of three classes (60, 20, 10 rows; class 3 of the output attribute has none), one float
// feature that orders them and a nominal one.
tProblem uneven() {
    std::mt19937 random(4);
    const std::size_t n = 90;
    tProblem problem(n);
    std::vector<float> x(n);
    std::vector<u8> codes(n), labels(n);
    for (std::size_t r = 0; r < n; ++r) {
        labels[r] = r < 60 ? 0 : r < 80 ? 1 : 2;
        x[r] = static_cast<float>(labels[r]) + std::uniform_real_distribution<float>(0.0f, 0.8f)(random);
        codes[r] = static_cast<u8>(random() % 3);
    }
    problem.input<float>(numerical<float>("x", 0.0f, 3.0f), x);
    problem.input<u8>(nominal<u8>("codes", 3), codes);
    problem.output<u8>(4, labels);
    return problem;
}

std::size_t rightOnTraining(const koML::Classifier<u8>& classifier, const tProblem& problem) {
    std::size_t right = 0;
    for (std::uint64_t r = 0; r < problem.rowCount; ++r) {
        koML::tInstance instance;
        for (const koML::Feature* feature : problem.io.inputs) instance.push_back(feature->get(r));
        right += classifier.predict(instance).first == std::get<u8>(problem.io.output->get(r));
    }
    return right;
}

TEST(SamplingValueForests, TheFactoryBuildsEachAroundTheNamedTreeGrower) {
    auto simple = koML::makeClassifierGrower<u8, 16u, false>(settings("SimpleValueForest", 3, 0.5f));
    const auto& value = dynamic_cast<const koML::SimpleValueForest<u8, 16u, false>&>(*simple);
    EXPECT_EQ(value.settings.numberOfTrees, 3u);
    EXPECT_EQ(value.settings.samplingProportion, 0.5f);
    EXPECT_EQ(value.settings.oobProportion, 0.25f);
    EXPECT_NE(dynamic_cast<const koML::GreedyNarrow1D<u8>*>(value.treeGrower.get()), nullptr);
    EXPECT_NE((dynamic_cast<koML::WeightingForest<bool, 1u, false>*>(
                  koML::makeClassifierGrower<bool, 1u, false>(settings("WeightingForest", 1, 1.0f)).get())),
              nullptr);
    EXPECT_NE((dynamic_cast<koML::PrototypeSampleForest<unsigned int, 16u, true>*>(
                  koML::makeClassifierGrower<unsigned int, 16u, true>(settings("PrototypeSampleForest", 1, 1.0f)).get())),
              nullptr);
}

template <unsigned N>
void growEveryType() {
    tProblem problem = uneven();
    auto view = problem.view<u8>();
    const std::vector<std::uint64_t> rowsBefore = rowIndices(*view);
    for (const std::string forest : {"SimpleValueForest", "WeightingForest", "PrototypeSampleForest"}) {
        auto grower = koML::makeClassifierGrower<u8, N, false>(settings(forest, 10, 0.7f));
        auto classifier = grower->getClassifier(*view);
        EXPECT_EQ(classifier->features->names.size(), 2u) << forest;
        EXPECT_GT(rightOnTraining(*classifier, problem), 80u) << forest;
        if (forest == "SimpleValueForest") {
            const auto& value = dynamic_cast<const koML::ValueForestClassifier<u8>&>(*classifier);
            EXPECT_EQ(value.trees.size(), 10u);
            EXPECT_EQ(value.dimension, 4u); // the attribute's values, one of them without rows
            for (const auto& tree : value.trees) EXPECT_EQ(tree.weight, 1.0f);
        } else {
            const auto& trees = dynamic_cast<const koML::ForestClassifier<u8>&>(*classifier).trees;
            EXPECT_EQ(trees.size(), 10u);
            for (const auto& tree : trees) EXPECT_EQ(tree.weight, 1.0f);
        }
        auto none = koML::makeClassifierGrower<u8, N, false>(settings(forest, 0, 1.0f));
        EXPECT_EXIT_MESSAGE(none->getClassifier(*view), "A forest needs at least one tree: \"number-of-trees\" is 0.");
    }
    EXPECT_EQ(rowIndices(*view), rowsBefore);
    EXPECT_EQ(view->total(), 90.0f);
}

TEST(SamplingValueForests, ConcurrencyOne) { growEveryType<1u>(); }
TEST(SamplingValueForests, ConcurrencySixteen) { growEveryType<16u>(); }

// Trees of maximum depth 0 are single leaves holding what their tree grower was given.
TEST(SamplingValueForests, WhatEachTreeIsGrownOn) {
    tProblem problem = uneven();
    auto view = problem.view<u8>();
    auto leafOf = [](const koML::tWeightedClassificationTree& tree) -> const koML::tClassificationLeaf& {
        return std::get<2>(*tree.root);
    };

    // Class 3 of the output attribute has no rows: the class-weighted subsample leaves the view as it
    // is, with its own weights.
    auto weighting = koML::makeClassifierGrower<u8, 1u, false>(settings("WeightingForest", 3, 1.0f, 0));
    const auto weighted = weighting->getClassifier(*view);
    for (const auto& tree : dynamic_cast<const koML::ForestClassifier<u8>&>(*weighted).trees) {
        const auto& leaf = leafOf(tree);
        EXPECT_EQ(leaf.classWeights[0], 60.0f);
        EXPECT_EQ(leaf.classWeights[2], 10.0f);
    }

    // Every class present (3, 2 and 1 rows): each carries the same weight, total / classes.
    tProblem three(6);
    three.input<float>(numerical<float>("x", 0.0f, 1.0f), {0, 0.2f, 0.4f, 0.6f, 0.8f, 1});
    three.output<u8>(3, {0, 0, 0, 1, 1, 2});
    auto threeView = three.view<u8>();
    const auto balanced = weighting->getClassifier(*threeView);
    for (const auto& tree : dynamic_cast<const koML::ForestClassifier<u8>&>(*balanced).trees) {
        const auto& leaf = leafOf(tree);
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(leaf.classWeights[c], 2.0f);
    }

    // The prototype sample just below 1 drops no row by its draw: the rarest class stays whole.
    const float justBelowOne = 0.99999994f;
    auto prototype = koML::makeClassifierGrower<u8, 1u, false>(settings("PrototypeSampleForest", 3, justBelowOne, 0));
    const auto sampled = prototype->getClassifier(*threeView);
    for (const auto& tree : dynamic_cast<const koML::ForestClassifier<u8>&>(*sampled).trees) {
        const auto& leaf = leafOf(tree);
        EXPECT_EQ(leaf.classWeights[2], 1.0f);
        EXPECT_LE(leaf.classWeights[0], 3.0f);
    }

    // A sampling proportion of 0 grows every value tree on an empty view: label 0.
    auto empty = koML::makeClassifierGrower<u8, 1u, false>(settings("SimpleValueForest", 3, 0.0f))->getClassifier(*view);
    for (const auto& tree : dynamic_cast<const koML::ValueForestClassifier<u8>&>(*empty).trees)
        EXPECT_EQ(std::get<2>(*tree.root), 0);
}

} // namespace
