#include "core/DataSet.h"
#include "core/JsonFile.h"
#include "core/Metadata.h"
#include "regression/ErrorEvaluator.h"
#include "regression/RegressionLearner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

// The shipped servo example: its hand-written metadata and its settings pass the schemas, Class is
// read as a numerical f32 output, and the example's learner fits the data it learnt from.
TEST(ServoExample, LoadsAndLearnsWithItsOwnSettings) {
    const std::filesystem::path folder = std::filesystem::path(TOVAN_SOURCE_DIR) / "examples" / "servo-regression";
    const rapidjson::Document settings = koML::loadValidatedJson(folder / "servo-cv-settings.json", "settings-schema.json");
    const auto metadata = koML::readMetadata(folder / "servo-metadata.json");
    std::set<std::string> columns;
    for (const auto& [name, attribute] : metadata->featureMap) columns.insert(name);
    const auto data = koML::loadDataSet(*metadata, columns, "CSV", folder / "servo.csv");

    koML::tInputOutputFeatures io;
    for (const auto& [name, feature] : data->nameMap)
        if (name != "Class") io.inputs.push_back(feature);
    io.output = data->find("Class");
    ASSERT_NE(io.output, nullptr);
    EXPECT_EQ(io.output->attributeData().dataType, koML::dataTypeF32);
    EXPECT_EQ(io.inputs.size(), 4u);

    koML::ValuedDataSet<float> view(&io);
    for (std::uint64_t i = 0; i < data->rowCount(); ++i) view.addRow(i, 1.0f);
    EXPECT_EQ(view.rows.size(), 167u);
    const auto model = koML::learnRegressor<float, 16u, false>(settings["learner-settings"], view);
    const koML::tErrorEvaluation e = koML::ErrorEvaluator<float, 16u>().exec({model.get(), &view});
    EXPECT_GT(e.r2, 0.7f);
}

} // namespace
