#pragma once

#include "core/DataSet.h"
#include "core/DataType.h"
#include "core/HeldFolders.h"
#include "core/JsonFwd.h"
#include "core/LabeledDataSet.h"
#include "core/LearningInputs.h"
#include "core/LearningResult.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace koML {

// One complete learning run from a learn settings file: loads and validates the settings
// ("settings-schema.json"), the metadata and the data files, separates the output feature and
// hands the problem to the driver that the learner's "mode", the validation type ("TT" or "CV")
// and the output column's data type select. A model folder is written only when one is given; a
// target that may not be replaced is refused right after the settings file is read, before the
// metadata, the data or any learning (see checkModelFolderTarget). computeAuc reaches the
// classification drivers only; verbose prints the report lines. Every failure ends the program
// with a message.
// What a caller that runs many learns (the grid search) asks of one run beyond that.
struct tLearnRunExtras {
    // Filled, when given, with the digest (core/FileDigest.h) of the bytes the run read from each
    // input file, by the member that names it ("metadata-file", "training-dataset",
    // "testing-dataset"): what the run learnt from, whatever the files hold before or after it.
    std::vector<std::pair<std::string, std::string>>* inputDigests = nullptr;
    // Whether the run names the members of its settings and metadata files that it does not read,
    // and the names of "ignored-features" that the metadata does not hold (after the lines that say
    // where the settings and the metadata were read from; a run that is not verbose names nothing).
    // The grid search names those of its data-set settings files once, before its first point
    // (nameUnreadLearnMembers, learning/UnreadLearnMembers.h).
    bool nameUnreadMembers = true;
    // The settings that the caller has just written to the settings file, taken from memory
    // instead of being read back, and where the files they name are read: through folders that
    // the caller holds open (core/HeldFolders.h), and so only when they are regular files. The run
    // then learns from what the caller wrote for it, whatever stands at the paths meanwhile;
    // messages keep the paths.
    const rapidjson::Value* settings = nullptr;
    const ISettingsInputs* inputs = nullptr;
};
tLearningResult learnFromSettings(const std::filesystem::path& settingsFile,
                                  const std::optional<std::filesystem::path>& modelFolder, bool computeAuc,
                                  bool verbose, const tLearnRunExtras& extras = {});

// Judges learner settings ahead of their learn run on one data-set settings document: the run that
// learnFromSettings would start from `settingsFile` holding the data-set settings with their
// "learner-settings" replaced by the learner settings (a document without that member stays as it
// is). refuseUnsound refuses, before the run, settings that cannot produce a sound run (a forest
// without trees, a negative or NaN proportion, a sampling proportion or out-of-bag share that
// leaves every tree without rows, a problem without input features, no cross-validation run or
// fewer than two partitions), with the message the run would give. Any other fault of the
// settings, the metadata or the data is left for the run to report at its own place. What does
// not depend on the learner settings (the schema, the metadata, the columns) is read once, for
// every learner settings judged. Prints nothing.
class RunSettingsJudge {
public:
    // With `inputs`, the files the settings name are read as tLearnRunExtras says.
    RunSettingsJudge(rapidjson::Document datasetSettings, const std::filesystem::path& settingsFile,
                     const ISettingsInputs* inputs = nullptr);
    ~RunSettingsJudge();
    RunSettingsJudge(const RunSettingsJudge&) = delete;
    RunSettingsJudge& operator=(const RunSettingsJudge&) = delete;

    // Judges, with `learner` lent as below, what a run needs of the data-set settings apart from
    // the learner settings, and ends the program at the first fault with the message the run
    // would give there: the schema, the metadata file and its features, the validation type, the
    // output feature among the features loaded, its type against the learner's mode ("Output
    // feature type must be nominal." or "... numerical."; a mode no learner knows is left to the
    // run), and each data file's type and that it opens as a regular file (refuseIrregularFile).
    // Nothing is read of the data files.
    void refuseUnfitInputs(rapidjson::Value& learner);

    // `learner` is lent to the judgement and given back as it was.
    void refuseUnsound(rapidjson::Value& learner);

    // The data-set settings as they were given, between judgements.
    const rapidjson::Value& settings() const;

private:
    struct tState;
    std::unique_ptr<tState> state;
};

// A file that a learn run reads, as a learn settings document names it: the member that names it
// ("metadata-file", "training-dataset" or "testing-dataset"), its path joined to the settings
// folder, and its path in the settings folder (pathInSettingsFolder).
struct tNamedInputFile {
    std::string member;
    std::filesystem::path path;
    std::filesystem::path inSettingsFolder;
};
// The files a learn run from `settingsFile` holding the document reads: the metadata file, the
// training data and, for a train-and-test validation, the testing data. A member that is missing
// or not of its kind names no file (the run reports it); nothing is read but the document.
std::vector<tNamedInputFile> namedInputFiles(const rapidjson::Value& settings,
                                             const std::filesystem::path& settingsFile);

// The value of the member "learner-settings" of a learn settings document, or nullptr when the
// document is not an object or has no such member.
rapidjson::Value* learnerSettingsPlace(rapidjson::Value& settings);

// The output column named `outputName` and, as inputs, every other column of the data set in
// ascending byte order of the names (the feature order of every model grown from them). A name
// that is not a column ends the program with "Unknown feature: " + name.
tInputOutputFeatures selectOutputFeature(const DataSet& data, const std::string& outputName);

// The testing columns of a train-and-test run: the output column of the training output's name
// and, as inputs, the columns of the training inputs' names in the training order, so that a
// feature index means the same column in both. A training input that the testing data set lacks
// ends the program with a message naming it.
tInputOutputFeatures selectTestingFeatures(const DataSet& testing, const tInputOutputFeatures& training);

// The folder of a settings file (its path without the last component; empty for a bare name).
std::filesystem::path settingsFolder(const std::filesystem::path& settingsFile);
// A path value of a settings file joined to the settings folder: "/" is put between them only
// when the folder is not empty and does not end with "/" and the value does not begin with "/".
// A value beginning with "/" therefore stays inside the folder.
std::filesystem::path joinSettingsPath(const std::filesystem::path& folder, const std::string& value);
// The file that joinSettingsPath names, as a path relative to the settings folder itself, to be
// opened through the folder held open: the value without the "/" that begins it, or, for a
// settings file without a folder part, the value as it stands ("." for nothing).
std::filesystem::path pathInSettingsFolder(const std::filesystem::path& folder, const std::string& value);
// A file that settings in `folder` name by `value`: the path joined to the folder, read through the
// folders that `inputs` holds open when a caller gives them (tLearnRunExtras::inputs).
tInputFile settingsInput(const std::filesystem::path& folder, const std::string& value,
                         const ISettingsInputs* inputs = nullptr);

// Driver entries, one table of twelve per mode and validation type, indexed by the output
// column's data type id.
using tClassificationTrainTestEntry = tLearningResult (*)(const tTrainTestInput& input, bool computeAuc,
                                                          bool verbose);
using tClassificationCrossValidationEntry = tLearningResult (*)(const tCrossValidationInput& input,
                                                                bool computeAuc, bool verbose);
using tRegressionTrainTestEntry = tLearningResult (*)(const tTrainTestInput& input, bool verbose);
using tRegressionCrossValidationEntry = tLearningResult (*)(const tCrossValidationInput& input, bool verbose);

// Classification: the drivers of bool and the unsigned types (ids 1 to 5); every other entry ends
// the program with "Output feature type must be nominal.".
extern const std::array<tClassificationTrainTestEntry, dataTypeCount> classificationTrainTestTable;
extern const std::array<tClassificationCrossValidationEntry, dataTypeCount> classificationCrossValidationTable;
// Regression: the drivers of "f32" and "f64" (ids 10 and 11); every other entry ends the program
// with "Output feature type must be numerical.".
extern const std::array<tRegressionTrainTestEntry, dataTypeCount> regressionTrainTestTable;
extern const std::array<tRegressionCrossValidationEntry, dataTypeCount> regressionCrossValidationTable;

// The classification entries of the types that cannot be labels.
[[noreturn]] tLearningResult raiseOutputNotNominal(const tTrainTestInput& input, bool computeAuc, bool verbose);
[[noreturn]] tLearningResult raiseOutputNotNominal(const tCrossValidationInput& input, bool computeAuc,
                                                   bool verbose);

} // namespace koML
