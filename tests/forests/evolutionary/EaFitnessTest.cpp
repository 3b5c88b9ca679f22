#include "EaTestSupport.h"
#include "classifiers/ClassifierTestSupport.h"
#include "classifiers/TreeClassifier.h"
#include "core/DataSet.h"
#include "forests/evolutionary/EaFitness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace eaTest;
using koML::tClassificationNode;
using koML::tWeightedClassificationTree;
namespace ea = koML::ea;

template <class T>
class EaTreeFitness : public ::testing::Test {};
TYPED_TEST_SUITE(EaTreeFitness, tovanTest::LabelTypes);

// A split of f0 at 5 (x >= 5 to the second child) between two leaves.
std::unique_ptr<tClassificationNode> atFive(std::vector<float> below, std::vector<float> above) {
    return tovanTest::split(0, 5.0f, tovanTest::leaf(std::move(below)), tovanTest::leaf(std::move(above)));
}

TYPED_TEST(EaTreeFitness, AccuracyOfTheTreeAloneOnEveryRow) {
    using T = TypeParam;
    struct tCase {
        const char* name;
        std::vector<float> xs;
        std::vector<unsigned> labels;
        std::vector<float> rowWeights;
        std::unique_ptr<tClassificationNode> tree;
        float fitness;
    };
    std::vector<tCase> cases;
    cases.push_back({"every row right", {1, 2, 7, 8}, {0, 0, 1, 1}, {}, atFive({3, 0}, {0, 3}), 1.0f});
    cases.push_back({"every row wrong", {1, 2, 7, 8}, {0, 0, 1, 1}, {}, atFive({0, 3}, {3, 0}), 0.0f});
    cases.push_back({"row weights do not count", {1, 7}, {1, 1}, {5.0f, 1.0f}, atFive({3, 0}, {0, 3}), 0.5f});
    cases.push_back({"a leaf predicts its first maximum", {1, 2, 3}, {0, 1, 1}, {}, tovanTest::leaf({2, 2}), 1.0f / 3.0f});
    cases.push_back({"a leaf of no weight predicts class 0", {1, 2, 3}, {0, 1, 1}, {}, tovanTest::leaf({0, 0}),
                     1.0f / 3.0f});
    cases.push_back({"two of three rows", {1, 7, 8}, {0, 0, 1}, {}, atFive({3, 0}, {0, 3}), 2.0f / 3.0f});
    cases.push_back({"no rows", {}, {}, {}, atFive({3, 0}, {0, 3}), std::numeric_limits<float>::quiet_NaN()});
    for (tCase& c : cases) {
        std::vector<T> labels(c.labels.begin(), c.labels.end());
        const tTwoFeatures<T> data(c.xs, std::vector<unsigned char>(c.xs.size(), 0), labels, 2);
        const auto view = data.problem.template view<T>(c.rowWeights);
        const ea::tFitnessRows<T> rows(*view);
        const tClassificationNode* root = c.tree.get();
        const tWeightedClassificationTree scored =
            ea::evaluateFitness<T>(tWeightedClassificationTree{std::move(c.tree), ea::notEvaluated}, rows);
        EXPECT_EQ(scored.root.get(), root) << c.name;
        if (std::isnan(c.fitness)) {
            EXPECT_TRUE(std::isnan(scored.weight)) << c.name;
        } else {
            EXPECT_EQ(scored.weight, c.fitness) << c.name;
        }
    }
}

TYPED_TEST(EaTreeFitness, AKnownFitnessIsKept) {
    using T = TypeParam;
    const tTwoFeatures<T> data({1, 7}, {0, 0}, {T(0), T(1)}, 2);
    const auto view = data.problem.template view<T>();
    const ea::tFitnessRows<T> rows(*view);
    for (float known : {0.75f, 0.0f, std::numeric_limits<float>::quiet_NaN()}) {
        const tWeightedClassificationTree scored =
            ea::evaluateFitness<T>(tWeightedClassificationTree{atFive({0, 3}, {3, 0}), known}, rows);
        if (std::isnan(known)) {
            EXPECT_TRUE(std::isnan(scored.weight));
        } else {
            EXPECT_EQ(scored.weight, known);
        }
    }
}

// Gives every leaf random class weights (some 0, some tied).
void randomiseLeaves(tClassificationNode& root, std::mt19937_64& random) {
    std::vector<tClassificationNode*> stack{&root};
    while (!stack.empty()) {
        tClassificationNode* node = stack.back();
        stack.pop_back();
        if (node->index() == 1) {
            stack.push_back(std::get<1>(*node)->first.get());
            stack.push_back(std::get<1>(*node)->second.get());
            continue;
        }
        auto& leaf = std::get<2>(*node);
        for (std::uint64_t c = 0; c < leaf.classCount; ++c) leaf.classWeights[c] = static_cast<float>(random() % 3);
    }
}

TYPED_TEST(EaTreeFitness, AgreesWithTheTreeClassifierOnRandomTreesAndRows) {
    using T = TypeParam;
    const std::size_t classes = std::is_same_v<T, bool> ? 2 : 4;
    const auto data =
        randomRows<T>(300, classes, 41, [classes](float, unsigned char, std::mt19937_64& r) { return r() % classes; });
    std::mt19937_64 random(47);
    const auto view = data.problem.template view<T>();
    const ea::tFitnessRows<T> rows(*view);
    tTreeMaker maker(classes, 43);
    for (int round = 0; round < 30; ++round) {
        auto tree = maker.tree(static_cast<std::size_t>(round));
        randomiseLeaves(*tree, random);
        const float fitness = rows.fitness(*tree);
        const koML::TreeClassifier<T> classifier(data.table(), std::move(tree));
        std::size_t correct = 0;
        for (const koML::tWeightedIndex& index : view->rows())
            correct += classifier.predict(koML::readInstance(view->data->inputs, index.row)).first == view->label(index.row);
        EXPECT_EQ(fitness, static_cast<float>(correct) / static_cast<float>(view->size())) << round;
    }
}

} // namespace
