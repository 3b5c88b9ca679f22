/*
 * Tests pathFeatureWeights, pathDichotomies and explainInstance, which follow one instance down
 * classification trees. Along the path, each split adds its weight to the tested feature and
 * narrows that feature's dichotomy to the side the instance takes; features no split tests keep
 * weight 0 and their whole domain. explainInstance over a forest must equal the per-tree results
 * with weights summed and regions intersected tree by tree, which the last test checks on random
 * trees from a fixed seed.
 */
#include "prediction/Explanation.h"

#include "PredictionTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace koML;
using namespace predictionTest;

// Two features, a numerical x in [0, 10] and a three-value colour, with a table listing them in
// that order so index 0 is x and index 1 is colour.
struct tTwoFeatures {
    std::unique_ptr<IAttribute> x = numerical(dataTypeF32, "x", DataValue(0.0f), DataValue(10.0f));
    std::unique_ptr<IAttribute> colour = nominal(dataTypeU8, "colour", {"red", "green", "blue"});
    std::unique_ptr<tFeatureTable> table = tableOf({x.get(), colour.get()});

    tInstance instance(float xValue, unsigned char colourCode) const {
        return {DataValue(xValue), DataValue(colourCode)};
    }
    // Prints region k with the attribute at the same index in the table.
    std::string region(const tDichotomies& regions, std::size_t k) const {
        return regions[k]->toString(*table->attributes[k]);
    }
};

TEST(Explanation, FeatureTestedTwiceOnOnePath) {
    const tTwoFeatures f;
    // x >= 3 (second child), then x < 5 (first child).
    const auto root = split(0, below(3.0f), 0.5f, leaf({1, 0}),
                            split(0, below(5.0f), 0.25f, leaf({0, 1}), leaf({1, 1})));
    const tInstance instance = f.instance(4.0f, 1);
    const std::vector<float> weights = pathFeatureWeights(*f.table, instance, *root);
    // x = 4 passes both splits on x, so its weight is 0.5 + 0.25 = 0.75; colour is never tested
    // and gets 0.
    EXPECT_EQ(weights, (std::vector<float>{0.75f, 0.0f}));
    const tDichotomies regions = pathDichotomies(*f.table, instance, *root);
    // x ≥ 3 and then x < 5 narrow x to [3, 5).
    EXPECT_EQ(f.region(regions, 0), "3.000000 \u2264 x < 5.000000");
    // A feature that no split tests keeps its whole domain.
    EXPECT_EQ(f.region(regions, 1), "colour \u2209 {}");
}

TEST(Explanation, RegionsIntersectAcrossTrees) {
    const tTwoFeatures f;
    // Tree 0 leaves x in [2, 6), tree 1 in [3, 9), for x = 4.
    const auto trees = forest(tree(split(0, below(2.0f), 1.0f, leaf({1, 0}),
                                         split(0, below(6.0f), 2.0f, leaf({0, 1}), leaf({1, 0})))),
                              tree(split(0, below(3.0f), 0.5f, leaf({1, 0}),
                                         split(0, below(9.0f), 0.125f, leaf({0, 1}), leaf({1, 0}))),
                                   7.0f));
    // For x = 4 tree 0 adds 1.0 + 2.0 and tree 1 adds 0.5 + 0.125, 3.625 in all; the regions [2,
    // 6) and [3, 9) meet in [3, 6).
    const tForestExplanation explanation = explainInstance(*f.table, f.instance(4.0f, 0), trees);
    EXPECT_EQ(f.region(explanation.regions, 0), "3.000000 \u2264 x < 6.000000");
    // Tree weights play no part.
    EXPECT_EQ(explanation.weights, (std::vector<float>{3.625f, 0.0f}));
}

// Random trees over a numerical and a nominal feature (fixed seed: the trees are fixtures).
class RandomTrees {
public:
    explicit RandomTrees(const tTwoFeatures& features) : features(features) {}

    // Ends in a leaf at depth 0 or with chance one in four; otherwise splits on x at a threshold
    // from 0 to 9.9 or on colour by three random flags, with a weight from 0 to 99/7.
    std::unique_ptr<tClassificationNode> node(int depth) {
        if (depth == 0 || random() % 4 == 0) return leaf({1, 2});
        const float weight = static_cast<float>(random() % 100) / 7.0f;
        if (random() % 2 == 0) {
            const float threshold = static_cast<float>(random() % 100) / 10.0f;
            return split(0, below(threshold), weight, node(depth - 1), node(depth - 1));
        }
        std::vector<bool> set{random() % 2 == 0, random() % 2 == 0, random() % 2 == 0};
        return split(1, valueSet(set), weight, node(depth - 1), node(depth - 1));
    }
    // x runs from 0 to 10 in steps of 0.1 and the colour code from 0 to 2, so every instance lies
    // in the domain.
    tInstance instance() {
        return features.instance(static_cast<float>(random() % 101) / 10.0f, static_cast<unsigned char>(random() % 3));
    }

private:
    const tTwoFeatures& features;
    // The fixed seed keeps the trees and instances the same on every run.
    std::mt19937 random{20240611};
};

// One walk per tree gives what the per-tree path results give when their weights are added and
// their dichotomies intersected tree by tree; the region holds the instance's own values.
TEST(Explanation, ForestExplanationComposesThePathResults) {
    const tTwoFeatures f;
    RandomTrees maker(f);
    for (int round = 0; round < 20; ++round) {
        std::vector<tWeightedClassificationTree> trees;
        // Each round uses one to five trees.
        for (int t = 0; t < 1 + round % 5; ++t) trees.push_back(tree(maker.node(6)));
        for (int i = 0; i < 10; ++i) {
            const tInstance instance = maker.instance();
            std::vector<float> weights = pathFeatureWeights(*f.table, instance, *trees[0].root);
            tDichotomies regions = pathDichotomies(*f.table, instance, *trees[0].root);
            for (std::size_t t = 1; t < trees.size(); ++t) {
                const std::vector<float> more = pathFeatureWeights(*f.table, instance, *trees[t].root);
                for (std::size_t k = 0; k < weights.size(); ++k) weights[k] += more[k];
                const tDichotomies narrower = pathDichotomies(*f.table, instance, *trees[t].root);
                // The running region for feature k narrows by this tree's region for the same
                // feature.
                for (std::size_t k = 0; k < regions.size(); ++k) regions[k]->intersect(*narrower[k], true);
            }
            const tForestExplanation explanation = explainInstance(*f.table, instance, trees);
            EXPECT_EQ(explanation.weights, weights);
            for (std::size_t k = 0; k < regions.size(); ++k) {
                EXPECT_EQ(f.region(explanation.regions, k), f.region(regions, k));
                // Every split kept the side the instance took, so the region must hold the
                // instance's own value.
                EXPECT_TRUE(explanation.regions[k]->contains(instance[k]));
            }
        }
    }
}

} // namespace
