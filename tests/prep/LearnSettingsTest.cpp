/*
 * Tests relativePathTo and generateSettings, which writes the learning settings from a metadata
 * file and dataset paths. Paths inside the settings are relative to the settings file's own
 * folder, so a settings file in a subfolder names its inputs with "../". The metadata's last
 * attribute decides between classification and regression, and its last feature names the output
 * feature. Mode 1 writes cross validation over the first file, while modes 0 and 2 write train and
 * test over the first two files; a third file is not written. Failures are checked through the
 * exit message and through output that must not exist afterwards.
 */
#include <gtest/gtest.h>

#include "core/Json.h"
#include "prep/LearnSettings.h"
#include "prep/PathRules.h"
#include "PrepTestFiles.h"
#include "support/ExitTest.h"

using namespace prepTest;
using namespace tovanTest;

// Cases are target, base file and expected path; the path leads from the base file's folder, not
// from the file itself.
TEST(RelativePathTo, LeadsFromTheBasesFolderToTheTarget) {
    TempFolder folder;
    fs::create_directories(folder / "w/out");
    // Working in folder "w" lets a base of "../s.json" sit in the parent, from which the target in
    // w reads "w/data.csv".
    ScopedWorkingDirectory inside(withSchemaFolder(folder / "w"));
    struct Case {
        const char* target;
        const char* base;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"data/train.csv", "settings.json", "data/train.csv"},
        {"metadata.json", "out/settings.json", "../metadata.json"},
        {"../m.json", "s.json", "../m.json"},
        // Both paths are normalised first, so "." and ".." in either one lead to the right file.
        {"data.csv", "./settings.json", "data.csv"},
        {"data.csv", "../s.json", "w/data.csv"},
        {"./out/../data.csv", "out/./sub/../s.json", "../data.csv"},
        {"m.json", "m.json", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(relativePathTo(c.target, c.base).generic_string(), c.expected) << c.target << " from " << c.base;
    // An absolute target outside the working directory: one ".." per folder of the base.
    std::string up;
    // relative_path drops the root, so this adds one "../" per folder of the absolute, canonical
    // out folder, climbing to the root before "d/x.csv".
    for (const fs::path& part : fs::weakly_canonical(fs::current_path() / "out").relative_path())
        up += part.empty() ? "" : "../";
    EXPECT_EQ(relativePathTo("/d/x.csv", "out/s.json").generic_string(), up + "d/x.csv");
}

namespace {

// A numerical attribute followed by a two-valued nominal one, with the features in the same order,
// so the last attribute is nominal.
const std::string nominalLast =
    R"({"attributes":[{"type":"numerical","name":"a","data-type":"f32","bounds":{"min":0.0,"max":1.0}},)"
    R"({"type":"nominal","name":"c","ordered":false,"data-type":"bool","values":["x","y"]}],)"
    R"("features":[{"feature-name":"a","attribute-name":"a"},{"feature-name":"c","attribute-name":"c"}]})";

// Writes the settings quietly and returns the file's text; the output path can be changed to test
// folders and refusals.
std::string settingsFile(int mode, const std::vector<fs::path>& data, const fs::path& output = "settings.json") {
    {
        CaptureStdout quiet;
        generateSettings("m.json", data, mode, output);
    }
    return readFile(output);
}

} // namespace

// The nominal last attribute gives classification with the ClassicForest and GreedyNarrow1D
// defaults; mode 1 gives cross validation with one run of 10 partitions, and the file has
// four-space indentation.
TEST(LearnSettings, ClassificationCrossValidationFileAsWritten) {
    TempFolder folder;
    ScopedWorkingDirectory inside(withSchemaFolder(folder.path()));
    writeFile("m.json", nominalLast);
    CaptureStdout output;
    generateSettings("m.json", {"d.csv", "t.csv"}, 1, "settings.json");
    EXPECT_EQ(output.text(), "Generating machine learning settings ...\nWriting main settings in: settings.json\nDone.\n");
    EXPECT_EQ(readFile("settings.json"), R"({
    "metadata-file": "m.json",
    "output-feature": "c",
    "ignored-features": [],
    "learner-settings": {
        "mode": "classification",
        "reduction-strategy": "none",
        "grower-settings": {
            "forest-settings": {
                "type": "ClassicForest",
                "number-of-trees": 100,
                "sampling-proportion": 1.0,
                "oob-proportion": 0.05
            },
            "tree-settings": {
                "type": "GreedyNarrow1D",
                "feature-proportion": "sqrt",
                "max-depth": 64,
                "desired-leaf-size": 64
            }
        }
    },
    "training-dataset": {
        "type": "CSV",
        "path": "d.csv"
    },
    "validation-settings": {
        "type": "CV",
        "number-of-runs": 1,
        "number-of-partitions": 10
    }
})");
    koML::loadValidatedJson(fs::path("settings.json"), "settings-schema.json");
}

TEST(LearnSettings, RegressionTrainAndTestInAFolder) {
    TempFolder folder;
    ScopedWorkingDirectory inside(withSchemaFolder(folder.path()));
    std::string numericalLast = nominalLast;
    // 16 is the length of the nominal type pair; the replacement makes the last attribute
    // numerical, which gives regression.
    numericalLast.replace(numericalLast.find(R"("type":"nominal")"), 16, R"("type":"numerical")");
    writeFile("m.json", numericalLast);
    rapidjson::Document settings;
    // Mode 2 with three files; the settings are written in "out", so every input path climbs one
    // level.
    settings.Parse(settingsFile(2, {"d.csv", "t.csv", "ignored.csv"}, "out/settings.json").c_str());
    EXPECT_STREQ(settings["metadata-file"].GetString(), "../m.json");
    const auto& learner = settings["learner-settings"];
    // Regression uses SimpleRegForest and RdGreedyReg1D with a feature proportion of 0.3 instead
    // of "sqrt".
    EXPECT_EQ(koML::json::toJsonString(learner),
              R"({"mode":"regression","reduction-strategy":"none","grower-settings":{"forest-settings":{"type":"SimpleRegForest",)"
              R"("number-of-trees":100,"sampling-proportion":1.0,"oob-proportion":0.05},"tree-settings":{"type":"RdGreedyReg1D",)"
              R"("feature-proportion":0.3,"max-depth":64,"desired-leaf-size":64}}})");
    EXPECT_EQ(koML::json::toJsonString(settings["training-dataset"]), R"({"type":"CSV","path":"../d.csv"})");
    EXPECT_EQ(koML::json::toJsonString(settings["validation-settings"]),
              R"({"type":"TT","testing-dataset":{"type":"CSV","path":"../t.csv"}})");
    koML::loadValidatedJson(fs::path("out/settings.json"), "settings-schema.json");
}

TEST(LearnSettings, TheLastAttributeDecidesTheMode) {
    TempFolder folder;
    ScopedWorkingDirectory inside(withSchemaFolder(folder.path()));
    // The last feature names the nominal attribute, but the last attribute is numerical.
    writeFile("m.json", R"({"attributes":[{"type":"nominal","name":"c","data-type":"bool","values":["x","y"]},)"
                        R"({"type":"Nominal","name":"a","data-type":"f32"}],"features":[{"feature-name":"c","attribute-name":"c"}]})");
    rapidjson::Document settings;
    settings.Parse(settingsFile(1, {"d.csv"}).c_str());
    EXPECT_STREQ(settings["learner-settings"]["mode"].GetString(), "regression");
    // The output feature still comes from the last feature, c.
    EXPECT_STREQ(settings["output-feature"].GetString(), "c");
}

TEST(LearnSettings, Failures) {
    TempFolder folder;
    ScopedWorkingDirectory inside(withSchemaFolder(folder.path()));
    writeFile("m.json", nominalLast);
    // No files is refused in both modes, and mode 0 also refuses a single file before "out" is
    // made.
    EXPECT_EXIT_MESSAGE(settingsFile(1, {}), "No dataset files are supplied!");
    EXPECT_EXIT_MESSAGE(settingsFile(0, {}), "No dataset files are supplied!");
    EXPECT_EXIT_MESSAGE(settingsFile(0, {"d.csv"}, "out/s.json"), "At least two (2) dataset files must be supplied for the TT mode.");
    EXPECT_FALSE(fs::exists("out"));
    // The settings path equals the metadata input, so writing would overwrite it.
    EXPECT_EXIT_MESSAGE(settingsFile(1, {"d.csv"}, "m.json"), "Refusing to overwrite the input file: m.json");
    writeFile("m.json", R"({"attributes":[],"features":[]})");
    // An empty feature list is refused before the empty attribute list is looked at; the next case
    // has a feature and no attribute.
    EXPECT_EXIT_MESSAGE(settingsFile(1, {"d.csv"}), "The dataset doesn't have any features!");
    writeFile("m.json", R"({"attributes":[],"features":[{"feature-name":"c","attribute-name":"c"}]})");
    EXPECT_EXIT_MESSAGE(settingsFile(1, {"d.csv"}), "The dataset doesn't have any attributes!");
}
