/*
 * Checks the regression prediction driver from a model folder to a CSV of predictions. The fixture
 * writes a metadata file, builds a two-tree stump forest by hand in float or double, and saves it
 * with RegressorToJson. predictDataFile then runs on a data file while stdout is captured. Its
 * output file is compared either with fixed text or with pointerLines, which walks a regressor's
 * trees row by row. A last test learns forests on generated rows and checks that saving and
 * reloading keeps their predictions.
 */
#include "prediction/PredictDriver.h"

#include "core/DataSet.h"
#include "core/Metadata.h"
#include "core/RunningStatistics.h"
#include "regression/RegressionLearner.h"
#include "regression/Regressor.h"
#include "core/JsonFile.h"
#include "store/regression/JsonToRegressor.h"
#include "store/regression/RegressorToJson.h"
#include "support/CaptureStdout.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

namespace {

using namespace koML;
namespace fs = std::filesystem;
using tovanTest::readFile;

// Feature colour is bound to the attribute hue; targets of both types.
constexpr const char* regressionMetadataText = R"({
  "attributes": [
    {"type": "numerical", "name": "x", "data-type": "f32", "bounds": {"min": 0.0, "max": 10.0}},
    {"type": "numerical", "name": "depth", "data-type": "f64", "bounds": {"min": -5.0, "max": 5.0}},
    {"type": "nominal", "name": "hue", "ordered": false, "data-type": "u8", "values": ["red", "green", "blue"]},
    {"type": "numerical", "name": "y32", "data-type": "f32", "bounds": {"min": -100.0, "max": 100.0}},
    {"type": "numerical", "name": "y64", "data-type": "f64", "bounds": {"min": -100.0, "max": 100.0}}
  ],
  "features": [
    {"feature-name": "x", "attribute-name": "x"},
    {"feature-name": "depth", "attribute-name": "depth"},
    {"feature-name": "colour", "attribute-name": "hue"},
    {"feature-name": "y32", "attribute-name": "y32"},
    {"feature-name": "y64", "attribute-name": "y64"}
  ]
})";

template <class R>
std::unique_ptr<tRegressionNode<R>> regressionLeaf(R value, float confidence) {
    return std::make_unique<tRegressionNode<R>>(tRegressionLeaf<R>{value, confidence});
}

template <class R>
std::unique_ptr<tRegressionNode<R>> regressionSplit(std::uint64_t feature, SplitCondition condition,
                                                    std::unique_ptr<tRegressionNode<R>> left,
                                                    std::unique_ptr<tRegressionNode<R>> right) {
    return std::make_unique<tRegressionNode<R>>(
        std::make_unique<tRegressionSplit<R>>(feature, std::move(condition), 1.0f, std::move(left), std::move(right)));
}

class RegressionPredict : public ::testing::Test {
protected:
    RegressionPredict() {
        metadataFile = folder.write("metadata.json", regressionMetadataText);
        metadata = readMetadata(metadataFile);
    }

    std::unique_ptr<tFeatureTable> table() const {
        auto table = std::make_unique<tFeatureTable>();
        // The order x, depth, colour fixes feature indices 0, 1 and 2, which the stump splits use.
        // colour resolves through featureMap to the hue attribute.
        for (const char* name : {"x", "depth", "colour"}) {
            table->names.push_back(name);
            table->attributes.push_back(metadata->featureMap.at(name));
        }
        return table;
    }

    template <class R>
    fs::path save(const Regressor<R>& regressor, const std::string& name) const {
        const fs::path model = folder / name;
        // The second slot is empty for hand-made stumps; learnt models pass their output feature's
        // attribute there.
        RegressorToJson<R, 16u, false>().exec({&regressor, nullptr, &metadataFile, &model});
        return model;
    }

    // Tree 0: x < 5 -> 0.1 (score 1); else colour blue -> -4.5 (score 0.5), other colours -> 2 (score 0).
    // Tree 1: depth < 0 -> 0.1 (score 0.25); else 1234567.1234567 (score 2).
    template <class R>
    fs::path saveStumps(const std::string& name) const {
        return save(stumps<R>(), name);
    }

    template <class R>
    ForestRegressor<R> stumps() const {
        std::vector<tWeightedRegressionTree<R>> trees;
        // Tree 0 has weight 0.5 and tree 1 has weight 3.0. The expected means in the first test
        // show these weights are ignored. The value-set split sends blue, the third value, to the
        // second leaf (-4.5).
        trees.push_back({regressionSplit<R>(0, makeThresholdCondition(DataValue(5.0f)),
                                            regressionLeaf<R>(R(0.1), 1.0f),
                                            regressionSplit<R>(2, makeValueSetCondition({false, false, true}),
                                                               regressionLeaf<R>(R(2), 0.0f),
                                                               regressionLeaf<R>(R(-4.5), 0.5f))),
                         0.5f});
        trees.push_back({regressionSplit<R>(1, makeThresholdCondition(DataValue(0.0)),
                                            regressionLeaf<R>(R(0.1), 0.25f),
                                            regressionLeaf<R>(R(1234567.1234567), 2.0f)),
                         3.0f});
        return ForestRegressor<R>(table(), std::move(trees));
    }

    std::string predict(const fs::path& model, const fs::path& data, bool explain = false) {
        const fs::path output = folder / "predictions.csv";
        // Capture lasts only for this call, so console always holds the output of the latest
        // predict.
        tovanTest::CaptureStdout captured;
        predictDataFile(model, data, output, explain);
        console = captured.text();
        return readFile(output);
    }

    // A forest learnt on a data file predicts the same values before saving and after reloading.
    template <class R>
    void expectLearntPredictionsKept(const fs::path& data, const std::string& target) {
        const std::set<std::string> columns{"x", "depth", "colour", target};
        // Only the three inputs and the one target column are loaded from the shared file, which
        // also holds the other precision's target.
        const std::unique_ptr<DataSet> rows = loadDataSet(*metadata, columns, "CSV", data);
        tInputOutputFeatures io;
        for (const char* name : {"x", "depth", "colour"}) io.inputs.push_back(rows->find(name));
        io.output = rows->find(target);
        ValuedDataSet<R> view(&io);
        // Every row joins the learning view with weight 1.
        for (std::uint64_t row = 0; row < rows->rowCount(); ++row) view.addRow(row, 1.0f);
        rapidjson::Document settings;
        settings.Parse(R"({"mode": "regression", "grower-settings": {
            "forest-settings": {"type": "SimpleOOBRegForest", "number-of-trees": 6, "sampling-proportion": 1.0,
                                "oob-proportion": 0.2},
            "tree-settings": {"type": "RdGreedyReg1D", "feature-proportion": 1.0, "max-depth": 10,
                              "desired-leaf-size": 2}}})");
        const std::unique_ptr<Regressor<R>> regressor = learnRegressor<R, 16u, false>(readRegressionLearner(settings, io.inputs.size()), view);
        // The model folder is named after the target, so the float and double runs do not
        // overwrite each other.
        const fs::path model = data.parent_path() / ("learnt-" + target);
        RegressorToJson<R, 16u, false>().exec({regressor.get(), io.output->attribute, &metadataFile, &model});
        // The driver loads and compiles the saved model, so equal text shows that saving,
        // reloading and compiling change no prediction.
        EXPECT_EQ(predict(model, data), pointerLines(*regressor, *rows));
    }

    // The saved model read back as trees (the form explanations walk), not compiled.
    template <class R>
    std::unique_ptr<Regressor<R>> loadTrees(const fs::path& model) const {
        const rapidjson::Document summary = loadJson(model / "summary.json");
        // The capture keeps output printed during loading out of the test's own stdout.
        tovanTest::CaptureStdout progressBar;
        return JsonToRegressor<R, 16u, true>().exec({&model, metadata.get(), &summary});
    }

    // The lines of the regressor's tree walk, one row at a time, over the rows of a data set.
    template <class R>
    std::string pointerLines(const Regressor<R>& regressor, const DataSet& rows) const {
        std::vector<const Feature*> inputs;
        for (const char* name : {"x", "depth", "colour"}) inputs.push_back(rows.find(name));
        // The header and formatFigure must match the driver's output exactly, because whole files
        // are compared as strings.
        std::string lines = "Output Value,Confidence Score (SD)\n";
        for (std::uint64_t row = 0; row < rows.rowCount(); ++row) {
            const auto [value, score] = regressor.predict(readInstance(inputs, row));
            lines += formatFigure(static_cast<double>(value)) + "," + formatFigure(static_cast<double>(score)) + "\n";
        }
        return lines;
    }

    tovanTest::TempFolder folder;
    fs::path metadataFile;
    std::unique_ptr<tMetadata> metadata;
    std::string console;
};

// Every row: the mean of the reached leaves' values and of their confidence scores (tree weights
// take no part), in "%f".
TEST_F(RegressionPredict, WritesTheMeanValueAndConfidencePerRow) {
    // Trace of the three rows. Row 1 (x=1, depth=-1) reaches 0.1 with score 1 and 0.1 with score
    // 0.25, so the line is 0.1 and 0.625. Row 2 (x=6, blue) reaches -4.5 and 0.1, so the means are
    // -2.2 and (0.5+0.25)/2 = 0.375. Row 3 (x=6, depth=3, green) reaches 2 and 1234567.125, so the
    // means are 617284.5625 and 1.
    const fs::path data = folder.write("data.csv", "x,depth,colour\n1,-1,red\n6,-1,blue\n6,3,green\n");
    const fs::path model = saveStumps<float>("f32");
    EXPECT_EQ(predict(model, data),
              "Output Value,Confidence Score (SD)\n"
              "0.100000,0.625000\n"
              "-2.200000,0.375000\n"
              "617284.562500,1.000000\n");
    // Each line only has to appear somewhere, ending in a newline; their order is not checked.
    for (const std::string& line :
         {"Loading regressor from: " + model.string(), std::string("Timer(Reading data file) starts."),
          "3 instances to predict have been loaded from: " + data.string(), std::string("Performing predictions..."),
          "Predictions have been saved to: " + (folder / "predictions.csv").string()})
        EXPECT_NE(console.find(line + "\n"), std::string::npos) << line << " in:\n" << console;

    // A double model's leaf values read back at single precision, as its tree files define:
    // 1234567.1234567 comes back as 1234567.125, the value a learner (which keeps its means in
    // float) would have made.
    EXPECT_EQ(predict(saveStumps<double>("f64"), data),
              "Output Value,Confidence Score (SD)\n"
              "0.100000,0.625000\n"
              "-2.200000,0.375000\n"
              "617284.562500,1.000000\n");
}

// Predict writes runs of rows from the compiled forest, made in parallel: over more rows than one
// block, with a ragged end and values at the thresholds, its lines are the tree walk's in file order.
TEST_F(RegressionPredict, CompiledLinesEqualTheTreeWalksLinesInFileOrder) {
    const char* colours[] = {"red", "green", "blue"};
    std::string text = "x,depth,colour\n";
    // x = (r*37)%101/10 runs over 0.0 to 10.0 in steps of 0.1, so it hits the threshold 5.0
    // exactly. depth = (r*13)%11-5 covers -5 to 5, including the threshold 0. colour changes every
    // 7 rows.
    for (int r = 0; r < 4096 + 700 + 13; ++r)
        text += std::to_string((r * 37) % 101 / 10.0) + "," + std::to_string((r * 13) % 11 - 5) + "," +
                colours[(r / 7) % 3] + "\n";
    const fs::path data = folder.write("many.csv", text);
    const std::unique_ptr<DataSet> rows = loadDataSet(*metadata, {"x", "depth", "colour"}, "CSV", data);
    // Float stumps are compared with the in-memory forest, because saving keeps their values.
    EXPECT_EQ(predict(saveStumps<float>("f32"), data), pointerLines(stumps<float>(), *rows));
    const fs::path doubles = saveStumps<double>("f64");
    // Double stumps are compared with their reloaded trees instead: the in-memory 1234567.1234567
    // would print differently from the 1234567.125 the saved model holds.
    EXPECT_EQ(predict(doubles, data), pointerLines(*loadTrees<double>(doubles), *rows));
}

TEST_F(RegressionPredict, ColumnsAreMatchedByNameAndExplainChangesNothing) {
    const fs::path model = saveStumps<double>("f64");
    const std::string expected = predict(model, folder.write("exact.csv", "x,depth,colour\n6,3,blue\n"));
    // The header plus one prediction line.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 2);
    // The columns come in another order, with an extra note column and a y32 cell that is not a
    // number. The same line shows that inputs are found by name and unused columns do not stop the
    // run.
    const fs::path other = folder.write("other.csv", "y32,colour,note,depth,x\nnot a number,blue,?,3,6\n");
    EXPECT_EQ(predict(model, other), expected);
    EXPECT_EQ(predict(model, other, true), expected);
    // "xplanation" matches both "Explanation" and "explanation", so no such text may appear in the
    // console of the explained run.
    EXPECT_EQ(console.find("xplanation"), std::string::npos) << console;
}

TEST_F(RegressionPredict, LearntForestsPredictTheSameAfterSavingAndReloading) {
    // A fixed seed makes the generated rows, and so the learnt forests, the same on every run.
    std::mt19937 engine(4);
    std::uniform_real_distribution<float> x(0.0f, 10.0f);
    std::uniform_real_distribution<double> depth(-5.0, 5.0);
    const char* hues[] = {"red", "green", "blue"};
    std::string text = "x,depth,colour,y32,y64\n";
    for (int i = 0; i < 200; ++i) {
        const float xi = x(engine);
        const double di = depth(engine);
        const int hue = static_cast<int>(engine() % 3);
        // Example: x=1, depth=-1 and hue blue (2) give 2 + 1 + 14 = 17. The same text goes into
        // y32 and y64, so both precisions learn from the same figures.
        const double y = 2.0 * xi - di + 7.0 * hue;
        text += std::to_string(xi) + "," + std::to_string(di) + "," + hues[hue] + "," + std::to_string(y) + "," +
                std::to_string(y) + "\n";
    }
    const fs::path data = folder.write("learn.csv", text);
    expectLearntPredictionsKept<float>(data, "y32");
    expectLearntPredictionsKept<double>(data, "y64");
}

} // namespace
