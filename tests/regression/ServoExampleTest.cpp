#include "regression/ErrorEvaluator.h"
#include "regression/RegressionLearner.h"
#include "support/RegressionFixture.h"

#include <gtest/gtest.h>

namespace {

// The shipped servo example: its hand-written metadata and its settings pass the schemas, Class is
// read as a numerical f32 output, and the example's learner fits the data it learnt from.
TEST(ServoExample, LoadsAndLearnsWithItsOwnSettings) {
    const tovanTest::tServoExample servo;
    const koML::tInputOutputFeatures& io = servo.io;
    ASSERT_NE(io.output, nullptr);
    EXPECT_EQ(io.output->attributeData().dataType, koML::dataTypeF32);
    EXPECT_EQ(io.inputs.size(), 4u);

    koML::ValuedDataSet<float> view(&io);
    for (std::uint64_t i = 0; i < servo.data->rowCount(); ++i) view.addRow(i, 1.0f);
    EXPECT_EQ(view.rows.size(), 167u);
    const auto model = koML::learnRegressor<float, 16u, false>(
        koML::readRegressionLearner(servo.settings["learner-settings"], io.inputs.size()), view);
    const koML::tErrorEvaluation e = koML::ErrorEvaluator<float, 16u>().exec({model.get(), &view});
    EXPECT_GT(e.r2, 0.7f);
}

} // namespace
