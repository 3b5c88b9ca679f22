/*
 * Checks the regression error figures (MSE, MAE, R², adjusted R², RMSLE) on hand-worked cases, and
 * checks that the parallel evaluator gives exactly the sequential figures. Each case puts the
 * wanted predictions in the first input column, and EchoRegressor returns that column as its
 * output. This lets every expected figure be worked out from the targets and predictions alone.
 * expectFigure checks one figure at a time and names the case and the figure when it fails.
 */
#include "support/RegressionFixture.h"

#include "core/FeatureTable.h"
#include "core/Random.h"
#include "regression/ErrorEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using tovanTest::RegressionProblem;

// Predicts the value of its first input feature, which the tests fill with the wanted predictions.
template <class R>
class EchoRegressor final : public koML::Regressor<R> {
public:
    explicit EchoRegressor(const koML::tInputOutputFeatures& io) : koML::Regressor<R>(koML::makeFeatureTable(io)) {}
    // Returns the first feature cast to R, with confidence 0. The instance must hold a float
    // there, or std::get throws std::bad_variant_access.
    std::pair<R, float> predict(const std::vector<koML::DataValue>& instance) const override {
        return {static_cast<R>(std::get<float>(instance[0])), 0.0f};
    }
};

struct tCase {
    const char* what;
    std::vector<float> targets;
    std::vector<float> predictions;
    float weight;
    std::size_t extraFeatures;
    // Given in the order mse, mae, r2, r2Adjusted, rmsle, which is how the braces in the cases
    // fill it.
    koML::tErrorEvaluation expected;
};

// NaN never compares equal, so an expected NaN is checked with isnan. Infinity is compared
// exactly, because EXPECT_NEAR would subtract infinity from infinity, get NaN and fail.
void expectFigure(float actual, float expected, const char* what, const char* figure) {
    if (std::isnan(expected)) EXPECT_TRUE(std::isnan(actual)) << what << ": " << figure << " = " << actual;
    else if (std::isinf(expected)) EXPECT_EQ(actual, expected) << what << ": " << figure;
    else EXPECT_NEAR(actual, expected, 1e-6f) << what << ": " << figure;
}

TEST(EvaluateErrors, WorkedFiguresWithRSquaredAboutTheOverallMean) {
    const float nan = std::nanf("");
    const float ln2 = std::log(2.0f);
    const float inf = std::numeric_limits<float>::infinity();
    // The prediction column is an input feature itself, so k is 1 + the extra features.
    const tCase cases[] = {
        {"exact", {1, 3}, {1, 3}, 1, 0, {0, 0, 1, nan, 0}}, // W - 1 - k = 0: adjusted undefined
        // Against the running mean this R² would be -1; about the overall mean 2 it is 0.
        {"mean predicted", {1, 3}, {2, 2}, 1, 0, {1, 1, 0, nan, 0.35154155f}},
        {"weight 2", {1, 3}, {2, 2}, 2, 0, {4, 2, 0, -0.5f, 0.35154155f}},
        // 10 rows, 3 input features, R² 0.5: 1 - (9 / 6) * 0.5.
        {"adjusted", {0, 2, 0, 2, 0, 2, 0, 2, 0, 2}, {0, 2, 0, 2, 0, 3, 1, 3, 1, 3}, 1, 2,
         {0.5f, 0.5f, 0.5f, 0.25f, 0.34773394f}},
        {"no rows", {}, {}, 1, 0, {0, 0, nan, nan, 0}},
        {"target 0, prediction 1", {0}, {1}, 1, 0, {1, 1, nan, nan, ln2}},
        {"constant targets", {5, 5, 5}, {4, 5, 6}, 1, 0, {2.0f / 3, 2.0f / 3, nan, nan, 0.13784482f}},
        {"target -1", {-1, 3}, {0, 3}, 1, 0, {0.5f, 0.5f, 0.875f, nan, nan}},
        {"prediction below -1", {1, 3}, {-2, 3}, 1, 0, {4.5f, 1.5f, -3.5f, nan, nan}},
        // Errors of 2e19: the MSE 4e38 is beyond the float range, R² = 1 - 4e38 / 1e38 is not.
        {"errors beyond the float range", {1e19f, -1e19f}, {-1e19f, 1e19f}, 1, 0, {inf, 2e19f, -3, nan, nan}},
    };
    // In "weight 2", the expected MSE is 4 and MAE is 2, against 1 and 1 at weight 1, while RMSLE
    // stays 0.35154155. Adjusted R² uses W = 4 and k = 1: 1 - (3 / 2) * (1 - 0) = -0.5.
    for (const tCase& c : cases) {
        RegressionProblem<float> problem(c.targets);
        // Added first, so it becomes instance[0], the column EchoRegressor echoes.
        problem.numerical<float>("prediction", c.predictions);
        for (std::size_t i = 0; i < c.extraFeatures; ++i)
            problem.numerical<float>("f" + std::to_string(i), std::vector<float>(c.targets.size(), 0.0f));
        const koML::ValuedDataSet<float> view = problem.view(c.weight);
        const EchoRegressor<float> regressor(problem.io);
        const koML::tErrorEvaluation e = koML::evaluateErrors<float>({&regressor, &view});
        expectFigure(e.mse, c.expected.mse, c.what, "mse");
        expectFigure(e.mae, c.expected.mae, c.what, "mae");
        // For "prediction below -1", the squared errors sum to 9 and the squared deviations of {1,
        // 3} about 2 sum to 2, so R² = 1 - 9 / 2 = -3.5. For "target -1" the sums are 1 and 8,
        // which gives 0.875.
        expectFigure(e.r2, c.expected.r2, c.what, "r2");
        expectFigure(e.r2Adjusted, c.expected.r2Adjusted, c.what, "r2Adjusted");
        expectFigure(e.rmsle, c.expected.rmsle, c.what, "rmsle");
    }
}

TEST(ErrorEvaluator, ParallelFiguresEqualTheSequentialOnesExactly) {
    koML::testing::seedThreadRandom(41);
    std::vector<double> targets;
    std::vector<float> predictions;
    for (int i = 0; i < 5000; ++i) {
        targets.push_back(10.0 * koML::randomDouble());
        predictions.push_back(static_cast<float>(targets.back()) + koML::randomFloat() - 0.5f);
    }
    RegressionProblem<double> problem(targets);
    problem.numerical<float>("prediction", predictions).numerical<float>("other", predictions);
    koML::ValuedDataSet<double> view(&problem.io);
    // Weights cycle 0.5, 1.5, 2.5 by row index, so every figure depends on the weights.
    for (std::size_t i = 0; i < targets.size(); ++i) view.addRow(i, 0.5f + static_cast<float>(i % 3));
    const EchoRegressor<double> regressor(problem.io);
    const koML::tErrorEvaluation sequential = koML::evaluateErrors<double>({&regressor, &view});
    // Three runs, each of which must equal the sequential figures exactly. The parallel result may
    // not vary from run to run.
    for (int run = 0; run < 3; ++run) {
        const koML::tErrorEvaluation parallel = koML::ErrorEvaluator<double, 16u>().exec({&regressor, &view});
        EXPECT_EQ(parallel.mse, sequential.mse);
        EXPECT_EQ(parallel.mae, sequential.mae);
        EXPECT_EQ(parallel.r2, sequential.r2);
        EXPECT_EQ(parallel.r2Adjusted, sequential.r2Adjusted);
        EXPECT_EQ(parallel.rmsle, sequential.rmsle);
    }
    // Makes sure the data is not trivial: the compared figures come from predictions that fit the
    // targets closely.
    EXPECT_GT(sequential.r2, 0.9f);
}

} // namespace
