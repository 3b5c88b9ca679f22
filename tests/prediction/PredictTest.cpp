/*
 * Tests predictDataFile and verifyModel from model folders to output files. A fixture writes
 * metadata with a feature colour bound to the attribute hue, builds small forests by hand, saves
 * them through ClassifierToJson and runs predictions on CSV files in a temporary folder, reading
 * back the output file and the captured console. The tests cover the probability lines, the quoted
 * explanation cells, agreement between the lines made with and without explanations, matching
 * columns by name, rows whose weights sum to zero, one-vs-rest and one-vs-one models, refusals
 * that must leave the output untouched, an output that cannot be written, and verification.
 */
#include "prediction/PredictDriver.h"
#include "prediction/VerifyDriver.h"

#include "PredictionTestSupport.h"
#include "classifiers/OvoForestClassifier.h"
#include "classifiers/OvrForestClassifier.h"
#include "core/Metadata.h"
#include "store/classification/ClassifierToJson.h"
#include "support/CaptureStdout.h"
#include "support/ExitTest.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

using namespace koML;
using namespace predictionTest;
namespace fs = std::filesystem;
using tovanTest::readFile;

// Feature colour is bound to the attribute hue: explanation columns carry the attribute's name.
constexpr const char* metadataText = R"({
  "attributes": [
    {"type": "numerical", "name": "x", "data-type": "f32", "bounds": {"min": 0.0, "max": 10.0}},
    {"type": "nominal", "name": "hue", "ordered": false, "data-type": "u8", "values": ["red", "green", "blue"]},
    {"type": "nominal", "name": "label", "ordered": false, "data-type": "u8", "values": ["no", "yes", "a,b"]}
  ],
  "features": [
    {"feature-name": "x", "attribute-name": "x"},
    {"feature-name": "colour", "attribute-name": "hue"},
    {"feature-name": "label", "attribute-name": "label"}
  ]
})";

class Predict : public ::testing::Test {
protected:
    // folder is declared before metadataFile and metadata, so it exists when the constructor
    // writes into it.
    Predict() {
        metadataFile = folder.write("metadata.json", metadataText);
        metadata = readMetadata(metadataFile);
    }

    // Binds x and colour through the metadata's feature map, so colour carries the attribute hue.
    std::unique_ptr<tFeatureTable> table() const {
        auto table = std::make_unique<tFeatureTable>();
        for (const char* name : {"x", "colour"}) {
            table->names.push_back(name);
            table->attributes.push_back(metadata->featureMap.at(name));
        }
        return table;
    }

    template <class T>
    fs::path save(const Classifier<T>& classifier, const std::string& name) const {
        const fs::path model = folder / name;
        // The label attribute is the output, and the metadata file path is passed along with the
        // model folder.
        ClassifierToJson<T, 16u, false>().exec({&classifier, metadata->featureMap.at("label"), &metadataFile, &model});
        return model;
    }

    // Tree 0: x < 5 -> {3, 1, 0}; else colour blue -> {0, 0, 2}, other colours -> {0, 4, 0}.
    // Tree 1: x < 7 -> {2, 0, 0}; else {1, 5, 0}.
    fs::path saveForest() const {
        auto classifier = makeForestClassifier<unsigned char>(
            table(), forest(tree(split(0, below(5.0f), 0.5f, leaf({3, 1, 0}),
                                       split(1, valueSet({false, false, true}), 0.25f, leaf({0, 4, 0}), leaf({0, 0, 2})))),
                            tree(split(0, below(7.0f), 1.0f, leaf({2, 0, 0}), leaf({1, 5, 0})))));
        return save(*classifier, "forest");
    }

    // Three bool forests of one leaf each, as one-vs-rest or one-vs-one sub-models.
    std::vector<std::unique_ptr<Classifier<bool>>> boolForests() const {
        std::vector<std::unique_ptr<Classifier<bool>>> forests;
        for (float w : {1.0f, 2.0f, 3.0f}) forests.push_back(makeForestClassifier<bool>(table(), forest(tree(leaf({w, 1})))));
        return forests;
    }

    std::string predict(const fs::path& model, const fs::path& data, bool explain, const fs::path& output) {
        tovanTest::CaptureStdout captured;
        predictDataFile(model, data, output, explain);
        console = captured.text();
        return readFile(output);
    }

    tovanTest::TempFolder folder;
    fs::path metadataFile;
    std::unique_ptr<tMetadata> metadata;
    std::string console;
};

TEST_F(Predict, WritesClassProbabilitiesPerRow) {
    const fs::path model = saveForest();
    const fs::path data = folder.write("data.csv", "x,colour,label\n6,red,no\n2,blue,yes\n9,blue,no\n");
    const fs::path output = folder / "out.csv";
    // Worked: x = 6, red takes {0, 4, 0} and {2, 0, 0}, so {2, 4, 0} / 6; x = 2, blue takes {3, 1,
    // 0} and {2, 0, 0}, so {5, 1, 0} / 6; x = 9, blue takes {0, 0, 2} and {1, 5, 0}, so {1, 5, 2}
    // / 8. The class name a,b is quoted because it holds a comma.
    EXPECT_EQ(predict(model, data, false, output),
              "no,yes,\"a,b\"\n"
              "0.333333,0.666667,0.000000\n"
              "0.833333,0.166667,0.000000\n"
              "0.125000,0.625000,0.250000\n");
    for (const std::string& line :
         {"Loading classifier from : " + model.string(), std::string("Timer(Reading data file) starts."),
          "3 instances to predict have been loaded from: " + data.string(), std::string("Performing predictions..."),
          "Predictions have been saved to: " + output.string()})
        EXPECT_NE(console.find(line + "\n"), std::string::npos) << line << " in:\n" << console;
}

TEST_F(Predict, ExplanationsAddQuotedWeightAndRegionCells) {
    const fs::path model = saveForest();
    const fs::path data = folder.write("data.csv", "x,colour,label\n6,red,no\n2,blue,yes\n9,blue,no\n");
    // Row 1: x is tested with 0.5 and 1.0 and hue with 0.25, leaving x in [5, 7) and hue not blue.
    // Row 2 stops at the first split of each tree: 1.5 on x, 0 on hue with its whole domain. Row 3
    // reaches the top of x's domain, shown as 11. Columns are named after the attribute hue, not
    // the feature colour.
    EXPECT_EQ(predict(model, data, true, folder / "out.csv"),
              "no,yes,\"a,b\",w_x,r_x,w_hue,r_hue\n"
              "0.333333,0.666667,0.000000,\"1.500000\",\"5.000000 \u2264 x < 7.000000\",\"0.250000\",\"hue \u2209 {blue}\"\n"
              "0.833333,0.166667,0.000000,\"1.500000\",\"0.000000 \u2264 x < 5.000000\",\"0.000000\",\"hue \u2209 {}\"\n"
              "0.125000,0.625000,0.250000,\"1.500000\",\"7.000000 \u2264 x < 11.000000\",\"0.250000\",\"hue \u2208 {blue}\"\n");
}

// Without explanations the lines come from the compiled forest in runs of rows made in parallel;
// with them, from the trees one row at a time: over more rows than one block, with a ragged end,
// the class cells agree line for line.
TEST_F(Predict, CompiledLinesEqualTheTreeWalksLinesInFileOrder) {
    const fs::path model = saveForest();
    std::string rows = "x,colour\n";
    const char* colours[] = {"red", "green", "blue"};
    // 4809 rows, x from (r * 37) % 101 / 10 so within [0, 10], the colour changing every seven
    // rows.
    for (int r = 0; r < 4096 + 700 + 13; ++r)
        rows += std::to_string((r * 37) % 101 / 10.0) + "," + colours[(r / 7) % 3] + "\n";
    const fs::path data = folder.write("many.csv", rows);
    const std::string compiled = predict(model, data, false, folder / "compiled.csv");
    const std::string explained = predict(model, data, true, folder / "explained.csv");
    std::istringstream compiledLines(compiled);
    std::istringstream explainedLines(explained);
    std::string a, b;
    std::size_t lines = 0;
    while (std::getline(compiledLines, a)) {
        ASSERT_TRUE(std::getline(explainedLines, b));
        // The class cells (the header's class names) come before the first explanation cell.
        ASSERT_EQ(a, b.substr(0, b.find(lines == 0 ? ",w_" : ",\""))) << "line " << lines;
        ++lines;
    }
    // One line per row plus the header.
    EXPECT_EQ(lines, 4096u + 700u + 13u + 1u);
}

// Values are matched by name: column order and columns the model does not use change nothing.
TEST_F(Predict, ReorderedAndExtraColumnsGiveTheSameFile) {
    const fs::path model = saveForest();
    const fs::path exact = folder.write("exact.csv", "x,colour\n6,red\n2,blue\n9,green\n0,red\n");
    // The label, blank and text cells sit in columns the model does not read.
    const fs::path other =
        folder.write("other.csv", "label,note,colour,x,more\nnot a label,,red,6,1\n?,n,blue,2,2\n,,green,9,3\n,,red,0,4\n");
    for (bool explain : {false, true}) {
        const std::string expected = predict(model, exact, explain, folder / "exact-out.csv");
        // The header plus four rows.
        EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 5);
        EXPECT_EQ(predict(model, other, explain, folder / "other-out.csv"), expected);
    }
}

TEST_F(Predict, RowWhoseWeightsSumToZeroGetsNanCells) {
    auto classifier = makeForestClassifier<unsigned char>(
        table(), forest(tree(split(0, below(5.0f), 1.0f, leaf({0, 0, 0}), leaf({1, 1, 2})))));
    const fs::path model = save(*classifier, "zero");
    const fs::path data = folder.write("data.csv", "x,colour\n1,red\n8,red\n");
    EXPECT_EQ(predict(model, data, false, folder / "out.csv"),
              "no,yes,\"a,b\"\nnan,nan,nan\n0.250000,0.250000,0.500000\n");
}

TEST_F(Predict, ReductionModelsPredictButCannotExplain) {
    // Both models are built from three one-leaf bool forests.
    auto ovr = makeOvrForestClassifier<unsigned char>(table(), boolForests());
    tPairwiseClassifiers pairs{3, boolForests()};
    auto ovo = makeOvoForestClassifier<unsigned char>(table(), std::move(pairs));
    const fs::path data = folder.write("data.csv", "x,colour\n1,red\n8,blue\n");
    for (const fs::path& model : {save(*ovr, "ovr"), save(*ovo, "ovo")}) {
        const std::string predictions = predict(model, data, false, folder / "out.csv");
        EXPECT_EQ(predictions.substr(0, predictions.find('\n')), "no,yes,\"a,b\"");
        EXPECT_EQ(std::count(predictions.begin(), predictions.end(), '\n'), 3);

        const fs::path refused = folder / "refused.csv";
        tovanTest::CaptureStdout captured;
        // The refusal comes before the data is read: no instance count is printed and no output
        // file is made.
        EXPECT_EXIT_MESSAGE(predictDataFile(model, data, refused, true),
                            "Prediction explanation is available only for standard classification forest");
        EXPECT_EQ(captured.text().find("instances to predict"), std::string::npos);
        EXPECT_FALSE(fs::exists(refused));

        tovanTest::CaptureStdout verified;
        // Verifying these models prints a notice and no tree counts, and does not exit.
        const auto outcome = tovanTest::runCatchingExit([&] { verifyModel(model); });
        EXPECT_FALSE(outcome.exited);
        EXPECT_NE(verified.text().find("Verification module is only enabled for classification forests\n"),
                  std::string::npos);
        EXPECT_EQ(verified.text().find("#trees"), std::string::npos);
    }
}

// A model folder whose summary has one member replaced (the summary is written compact).
fs::path withSummaryText(const fs::path& model, const fs::path& copy, const std::string& from, const std::string& to) {
    // Copies the whole folder, then replaces only the first occurrence of from; if from is absent
    // the copy is left unchanged, which the exact compact text of the members avoids.
    fs::copy(model, copy, fs::copy_options::recursive);
    std::string summary = readFile(copy / "summary.json");
    const std::size_t at = summary.find(from);
    if (at != std::string::npos) summary.replace(at, from.size(), to);
    // Binary and truncating, so the summary is rewritten byte for byte with no line-end
    // translation.
    std::ofstream(copy / "summary.json", std::ios::binary | std::ios::trunc) << summary;
    return copy;
}

// Every refusal ends with its message and status 1, leaves an existing output file as it was and
// leaves nothing else behind.
TEST_F(Predict, RefusalsLeaveTheOutputFileUntouched) {
    const fs::path model = saveForest();
    const fs::path data = folder.write("data.csv", "x,colour\n6,red\n");
    const fs::path lacksColour = folder.write("lacks-colour.csv", "x,label\n6,no\n");
    const fs::path lacksBoth = folder.write("lacks-both.csv", "label,colour2\nno,red\n");
    const fs::path headerOnly = folder.write("header-only.csv", "x,colour\n");
    const std::string mode = "\"mode\":\"classification\"";
    const std::string type = "\"output-type\":\"u8\"";
    struct tCase {
        fs::path model;
        fs::path data;
        std::string message;
    };
    // Column checks report colour when only it is missing and x first when both are; the summary
    // edits reach the output-type and mode checks, which are case-sensitive, and an f32 regression
    // model reaches the regressor reader, which rejects a forest classifier.
    const std::vector<tCase> cases{
        {model, lacksColour, "Could not find feature: colour"},
        {model, lacksBoth, "Could not find feature: x"},
        {model, headerOnly, "Could not find at least two lines: " + headerOnly.string()},
        {withSummaryText(model, folder / "f64", type, "\"output-type\":\"f64\""), data,
         "Output feature type must be nominal."},
        {withSummaryText(model, folder / "u8-regression", mode, "\"mode\":\"regression\""), data,
         "Output feature type must be numerical."},
        {withSummaryText(model, folder / "capitals", type, "\"output-type\":\"F32\""), data, "Unknown DataColumn type."},
        {withSummaryText(model, folder / "mode", mode, "\"mode\":\"Regression\""), data,
         "Unknown learning mode:Regression"},
        {withSummaryText(withSummaryText(model, folder / "f32", type, "\"output-type\":\"f32\""), folder / "f32-regression",
                         mode, "\"mode\":\"regression\""),
         data, "JsonToRegressor, unknown regressor type: ForestClassifier"},
    };
    const fs::path outputs = folder / "outputs";
    fs::create_directory(outputs);
    // The output file exists beforehand with known text and is the only entry of its folder, so a
    // left-behind file would show in the count.
    const fs::path output = folder.write("outputs/predictions.csv", "previous\n");
    for (const tCase& c : cases) {
        tovanTest::CaptureStdout captured;
        EXPECT_EXIT_MESSAGE(predictDataFile(c.model, c.data, output, false), c.message);
        EXPECT_EQ(readFile(output), "previous\n") << c.message;
        EXPECT_EQ(std::distance(fs::directory_iterator(outputs), fs::directory_iterator()), 1) << c.message;
    }
    // A trailing '/' on the model folder reads the same files.
    EXPECT_EQ(predict(model.string() + "/", data, false, output), "no,yes,\"a,b\"\n0.333333,0.666667,0.000000\n");
}

// An output file that cannot be written is a failure, never a reported success.
TEST_F(Predict, UnwritableOutputEndsWithAMessage) {
    const fs::path model = saveForest();
    const fs::path data = folder.write("data.csv", "x,colour\n6,red\n");
    // The parent folder does not exist, so the file cannot be created.
    const fs::path output = folder / "missing-folder" / "out.csv";
    tovanTest::CaptureStdout captured;
    const auto outcome = tovanTest::runCatchingExit([&] { predictDataFile(model, data, output, false); });
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 1);
    // rfind at position 0 tests that the message starts with the text.
    EXPECT_EQ(outcome.message.value_or("").rfind("Could not create/open file: " + output.string(), 0), 0u)
        << outcome.message.value_or("");
    EXPECT_EQ(captured.text().find("Predictions have been saved"), std::string::npos);
}

TEST_F(Predict, VerifyReadsTheForestOfAModelFolder) {
    auto classifier = makeForestClassifier<unsigned char>(
        table(), forest(tree(split(0, below(5.0f), 1.0f, leaf({3, 1, 0}), leaf({0, 4, 0}))),
                        tree(split(0, below(7.0f), 1.0f, leaf({2, 0, 0}), leaf({1, 5, 0})))));
    const fs::path model = save(*classifier, "stumps");
    tovanTest::CaptureStdout captured;
    verifyModel(model);
    const std::string text = captured.text();
    // Everything from "#trees" on must be exactly these three lines.
    EXPECT_EQ(text.substr(text.find("#trees")), "#trees => 2\n#rules => 2\n#rules => 3\n");

    const std::string type = "\"output-type\":\"u8\"";
    // Chained edits: a copy with an f32 output, then a copy of that with regression mode.
    const fs::path f32 = withSummaryText(withSummaryText(model, folder / "f32", type, "\"output-type\":\"f32\""),
                                         folder / "f32-regression", "\"mode\":\"classification\"",
                                         "\"mode\":\"regression\"");
    tovanTest::CaptureStdout regression;
    // For a regression model the notice is printed before the nominal-output check exits.
    EXPECT_EXIT_MESSAGE(verifyModel(f32), "Output feature type must be nominal.");
    EXPECT_NE(regression.text().find("Verification module is only enabled for classification models\n"),
              std::string::npos);

    // Made from the regression copy; the unknown u128 type exits before any notice.
    const fs::path u128 = withSummaryText(folder / "f32-regression", folder / "u128", "\"output-type\":\"f32\"",
                                          "\"output-type\":\"u128\"");
    tovanTest::CaptureStdout unknown;
    EXPECT_EXIT_MESSAGE(verifyModel(u128), "Unknown DataColumn type.");
    EXPECT_EQ(unknown.text().find("Verification module"), std::string::npos);
}

} // namespace
