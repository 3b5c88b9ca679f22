/*
 * Builds the main learning settings from a generated metadata file. The output feature is the last
 * feature, the mode follows the type of the last attribute, and the learner uses fixed forest and
 * tree defaults. Dataset and metadata paths are written relative to the settings file, which is
 * written only after the overwrite check. generateSettings wraps writeMainSettings with progress
 * messages.
 */
#include "prep/LearnSettings.h"

#include <iostream>
#include <string>

#include "core/FileSystem.h"
#include "core/JsonFile.h"
#include "core/Metadata.h"
#include "core/OutputPaths.h"
#include "core/Terminal.h"
#include "core/UnreadMembers.h"
#include "prep/PathRules.h"

namespace fs = std::filesystem;
using Allocator = rapidjson::Document::AllocatorType;

namespace {

// The text is copied into the allocator because `text` is a local string that ends on return.
// generic_string uses '/' separators on every platform.
rapidjson::Value pathText(const fs::path& target, const fs::path& base, Allocator& allocator) {
    const std::string text = relativePathTo(target, base).generic_string();
    return rapidjson::Value(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), allocator);
}

rapidjson::Value dataset(const fs::path& target, const fs::path& base, Allocator& allocator) {
    rapidjson::Value set(rapidjson::kObjectType);
    set.AddMember("type", "CSV", allocator);
    set.AddMember("path", pathText(target, base, allocator), allocator);
    return set;
}

// Classification and regression differ only in forest type, tree type and feature proportion
// ("sqrt" as text versus 0.3 as a number); all other values are shared.
rapidjson::Value learnerSettings(bool classification, Allocator& allocator) {
    rapidjson::Value forest(rapidjson::kObjectType);
    forest.AddMember("type", rapidjson::StringRef(classification ? "ClassicForest" : "SimpleRegForest"), allocator);
    forest.AddMember("number-of-trees", 100, allocator);
    forest.AddMember("sampling-proportion", 1.0, allocator);
    forest.AddMember("oob-proportion", 0.05, allocator);

    rapidjson::Value tree(rapidjson::kObjectType);
    tree.AddMember("type", rapidjson::StringRef(classification ? "GreedyNarrow1D" : "RdGreedyReg1D"), allocator);
    if (classification)
        tree.AddMember("feature-proportion", "sqrt", allocator);
    else
        tree.AddMember("feature-proportion", 0.3, allocator);
    tree.AddMember("max-depth", 64, allocator);
    tree.AddMember("desired-leaf-size", 64, allocator);

    rapidjson::Value grower(rapidjson::kObjectType);
    // AddMember moves forest and tree into grower, which leaves them null; they are not touched
    // again.
    grower.AddMember("forest-settings", forest, allocator);
    grower.AddMember("tree-settings", tree, allocator);

    rapidjson::Value learner(rapidjson::kObjectType);
    learner.AddMember("mode", rapidjson::StringRef(classification ? "classification" : "regression"), allocator);
    learner.AddMember("reduction-strategy", "none", allocator);
    learner.AddMember("grower-settings", grower, allocator);
    return learner;
}

} // namespace

void writeMainSettings(tMainSettingsInput input) {
    std::vector<std::string> unreadMetadata;
    const rapidjson::Document metadata = koML::loadMetadataDocument(input.metadataFile, {.unreadMembers = &unreadMetadata});
    koML::nameUnreadMembers(input.metadataFile, unreadMetadata);
    const koML::json::Value* features = koML::json::findMember(metadata, "features");
    // An empty array must be refused here because the code below indexes the last element with
    // Size() - 1, which would wrap around for zero.
    if (features == nullptr || !features->IsArray() || features->Empty())
        koTerminal::exitProgram("The dataset doesn't have any features!");
    const koML::json::Value* attributes = koML::json::findMember(metadata, "attributes");
    if (attributes == nullptr || !attributes->IsArray() || attributes->Empty())
        koTerminal::exitProgram("The dataset doesn't have any attributes!");

    // The last attribute decides the mode; metadata generation writes the output column last.
    const koML::json::Value* lastType = koML::json::findMember((*attributes)[attributes->Size() - 1], "type");
    // A missing or non-string type means regression; only the exact text "nominal" gives
    // classification, so "numerical" or "Nominal" both give regression.
    const bool classification = lastType != nullptr && lastType->IsString() && std::string(lastType->GetString()) == "nominal";

    rapidjson::Document document(rapidjson::kObjectType);
    Allocator& allocator = document.GetAllocator();
    document.AddMember("metadata-file", pathText(input.metadataFile, input.outputFile, allocator), allocator);
    // output starts as JSON null and stays null when the last feature has no "feature-name".
    // CopyFrom deep-copies the name because the metadata document ends with this function.
    rapidjson::Value output;
    if (const koML::json::Value* name = koML::json::findMember((*features)[features->Size() - 1], "feature-name"))
        output.CopyFrom(*name, allocator);
    document.AddMember("output-feature", output, allocator);
    document.AddMember("ignored-features", rapidjson::Value(rapidjson::kArrayType), allocator);
    document.AddMember("learner-settings", learnerSettings(classification, allocator), allocator);

    if (input.dataFiles.empty())
        koTerminal::exitProgram("No dataset files are supplied!");
    document.AddMember("training-dataset", dataset(input.dataFiles[0], input.outputFile, allocator), allocator);

    rapidjson::Value validation(rapidjson::kObjectType);
    // Mode 1 is cross-validation: one run, ten partitions of the training file. Any other mode, 0
    // included, is train-and-test with the second file as the testing dataset; any files beyond
    // the second are not written.
    if (input.validationMode == 1) {
        validation.AddMember("type", "CV", allocator);
        validation.AddMember("number-of-runs", 1, allocator);
        validation.AddMember("number-of-partitions", 10, allocator);
    } else {
        validation.AddMember("type", "TT", allocator);
        if (input.dataFiles.size() < 2)
            koTerminal::exitProgram("At least two (2) dataset files must be supplied for the TT mode.");
        validation.AddMember("testing-dataset", dataset(input.dataFiles[1], input.outputFile, allocator), allocator);
    }
    document.AddMember("validation-settings", validation, allocator);

    // The data files and the metadata file go to refuseOverwrites together with the settings path,
    // before any folder is created or anything is written.
    std::vector<fs::path> inputs = input.dataFiles;
    inputs.push_back(input.metadataFile);
    koML::refuseOverwrites(inputs, {input.outputFile});

    koML::createDirectories(input.outputFile.parent_path());
    std::cout << "Writing main settings in: " << koTerminal::colourBlue << input.outputFile.string() << koTerminal::colourReset
              << std::endl;
    koML::writeJsonPretty({std::move(document), input.outputFile});
}

void generateSettings(const fs::path& metadataFile, const std::vector<fs::path>& dataFiles, int validationMode,
                      const fs::path& outputFile) {
    std::cout << "Generating machine learning settings ..." << std::endl;
    writeMainSettings({validationMode, metadataFile, dataFiles, outputFile});
    std::cout << "Done." << std::endl;
}
