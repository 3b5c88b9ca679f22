#include "learning/LearnDriver.h"

#include "core/FileSystem.h"
#include "core/FileReading.h"
#include "core/Json.h"
#include "core/JsonFile.h"
#include "core/Metadata.h"
#include "core/Terminal.h"
#include "learners/LearnerSettings.h"
#include "learning/ClassificationCrossValidation.h"
#include "learning/ClassificationTrainTest.h"
#include "learning/RegressionCrossValidation.h"
#include "learning/RegressionTrainTest.h"
#include "learning/UnreadLearnMembers.h"
#include "regression/RegressionLearner.h"
#include "regression/ValuedDataSet.h"
#include "store/common/ModelFolderStage.h"

#include <iostream>
#include <memory>
#include <optional>
#include <set>

namespace koML {

namespace {

using koTerminal::colourBlue;
using koTerminal::colourGreen;
using koTerminal::colourReset;
using koTerminal::escapeControl;

[[noreturn]] void raiseOutputNotNumerical() {
    koTerminal::exitProgram(std::string("Output feature type must be numerical."));
}

[[noreturn]] void raiseOutputNotNominal() { koTerminal::exitProgram(std::string("Output feature type must be nominal.")); }

tLearningResult regressionTrainTestNotNumerical(const tTrainTestInput&, bool) { raiseOutputNotNumerical(); }
tLearningResult regressionCrossValidationNotNumerical(const tCrossValidationInput&, bool) {
    raiseOutputNotNumerical();
}

[[noreturn]] void unknownLearningMode(const std::string& mode) {
    koTerminal::exitProgram("Unknown learning mode:" + escapeControl(mode));
}

void printPathLine(const char* text, const std::filesystem::path& path) {
    std::cout << text << colourBlue << escapeControl(path.string()) << colourReset << std::endl;
}

void printValidationMethod(const char* method) {
    std::cout << "Validation method:" << colourGreen << method << colourReset << std::endl;
}

void printRowsLoaded(const DataSet& data, const char* text, const std::filesystem::path& path) {
    std::cout << data.rowCount() << text << colourBlue << escapeControl(path.string()) << colourReset << std::endl;
}


// Every metadata feature that "ignored-features" does not list, in ascending byte order.
std::set<std::string> loadedFeatures(const rapidjson::Value& settings, const tMetadata& metadata,
                                     const std::string& file) {
    std::set<std::string> ignored;
    if (json::findMember(settings, "ignored-features") != nullptr) {
        const rapidjson::Value& list = json::arrayMember(settings, "ignored-features", file);
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
            ignored.insert(json::asString(list[i], "ignored-features[" + std::to_string(i) + "]", file));
        }
    }
    std::set<std::string> columns;
    for (const auto& [name, attribute] : metadata.featureMap) {
        if (ignored.count(name) == 0) columns.insert(name);
    }
    return columns;
}

// Everything one run reads from the settings file before it loads data.
struct tRunSettings {
    const rapidjson::Value* settings;
    std::string file; // the settings path as text, for messages
    std::filesystem::path folder;
    std::filesystem::path metadataFile;
    std::unique_ptr<tMetadata> metadata;
    std::string outputName;
    std::set<std::string> columns;
    const rapidjson::Value* learner;
    std::string mode;
    const rapidjson::Value* validation;
    std::string validationType;
    std::optional<tValueCheck> outputCheck; // of the output column's cells, as the data is read
    std::vector<std::pair<std::string, std::string>>* inputDigests = nullptr; // see tLearnRunExtras
    const ISettingsInputs* inputs = nullptr; // see tLearnRunExtras
};

// A file that the run's settings name.
tInputFile runInput(const tRunSettings& run, const std::string& value) { return settingsInput(run.folder, value, run.inputs); }

// What the settings say of one data file: its type and the file.
struct tDataFileSettings {
    std::string type;
    tInputFile file;
};

tDataFileSettings readDataFileSettings(const tRunSettings& run, const rapidjson::Value& object) {
    return {json::stringMember(object, "type", run.file), runInput(run, json::pathMember(object, "path", run.file))};
}

// Where the run puts the digest of the input that `member` names as it reads it; nullptr when no
// caller asked for digests. Used at once, before the next input is read.
std::string* digestOfInput(const tRunSettings& run, const char* member) {
    if (run.inputDigests == nullptr) return nullptr;
    return &run.inputDigests->emplace_back(member, std::string()).second;
}

// Regression targets that the statistics of the trees cannot summarise in single precision (NaN,
// infinities, magnitudes beyond 1e19) would give a model with figures no model file can hold:
// they are refused as the data is read, before anything is learnt.
std::optional<tValueCheck> outputCheckOf(const std::string& mode, const std::string& outputName) {
    if (mode != "regression") return std::nullopt;
    return tValueCheck{outputName, &regressionTargetRefusal};
}

std::unique_ptr<DataSet> loadRunData(const tRunSettings& run, const tDataFileSettings& file, const char* member) {
    return loadDataSet(*run.metadata, run.columns, file.type, file.file, run.outputCheck ? &*run.outputCheck : nullptr,
                       digestOfInput(run, member));
}

bool isKnownMode(const std::string& mode) { return mode == "classification" || mode == "regression"; }

// Whether the drivers of the mode take an output column of the data type: classification labels
// bool and unsigned integers, regression learns floating-point targets.
bool outputFitsMode(const std::string& mode, tDataTypeId type) {
    if (mode == "classification") return type >= dataTypeBool && type <= dataTypeU64;
    return type == dataTypeF32 || type == dataTypeF64;
}

// Reads what a run needs before it loads data from a settings document that has passed the schema,
// apart from the learner settings (readLearnerPart): the metadata, the columns, the output and the
// validation. verbose prints where the settings and the metadata were read from; with
// `unreadSettings` (the places of the settings' unread members), the lines about what the run
// ignores of the settings and metadata files follow.
void readProblemPart(tRunSettings& run, const rapidjson::Value& settings, const std::filesystem::path& settingsFile,
                     bool verbose, const std::vector<std::string>* unreadSettings = nullptr) {
    run.settings = &settings;
    run.folder = settingsFolder(settingsFile);
    run.file = settingsFile.string();
    const tInputFile metadataFile = runInput(run, json::pathMember(settings, "metadata-file", run.file));
    run.metadataFile = metadataFile.path;
    tUnreadLearnMembers unread;
    run.metadata = readMetadata(metadataFile, {digestOfInput(run, "metadata-file"),
                                               unreadSettings != nullptr ? &unread.metadata : nullptr});
    if (verbose) {
        printPathLine("Settings has been read from: ", settingsFile);
        printPathLine("Metadata has been read from: ", run.metadataFile);
    }
    if (unreadSettings != nullptr) {
        unread.settings = *unreadSettings;
        unread.unheldIgnoredFeatures = unheldIgnoredFeatures(settings, *run.metadata);
        unread.metadataFile = run.metadataFile;
        printUnreadLearnMembers(settingsFile, unread);
    }
    run.outputName = json::stringMember(settings, "output-feature", run.file);
    run.columns = loadedFeatures(settings, *run.metadata, run.file);
    run.validation = &json::objectMember(settings, "validation-settings", run.file);
    run.validationType = json::stringMember(*run.validation, "type", run.file);
}

// The learner settings of the document that readProblemPart read, as they stand now.
void readLearnerPart(tRunSettings& run) {
    run.learner = &json::objectMember(*run.settings, "learner-settings", run.file);
    run.mode = json::stringMember(*run.learner, "mode", run.file);
    run.outputCheck = outputCheckOf(run.mode, run.outputName);
}

tRunSettings readRunSettings(const rapidjson::Value& settings, const std::filesystem::path& settingsFile,
                             bool verbose, const tLearnRunExtras& extras,
                             const std::vector<std::string>* unreadSettings) {
    tRunSettings run;
    run.inputDigests = extras.inputDigests;
    run.inputs = extras.inputs;
    readProblemPart(run, settings, settingsFile, verbose, unreadSettings);
    readLearnerPart(run);
    return run;
}

// Refuses settings that cannot produce a sound run (no trees, a proportion that is negative or NaN
// or leaves the trees no row, no input feature, no cross-validation run, ...) before the work that
// they would end: they are judged in a trial, in the order the run meets them, against the problem
// as far as it is known (the training rows once the data is read). A fault that the run reports
// first at its own place (an unknown mode, validation type or output feature, an output of the
// wrong type, an unknown tree or forest type, a member of the wrong kind) stops the judgement: it
// is reported there.
void refuseUnsoundRun(const tRunSettings& run, std::optional<std::uint64_t> trainingRows) {
    if (run.validationType != "TT" && run.validationType != "CV") return;
    if (!isKnownMode(run.mode) || run.columns.count(run.outputName) == 0) return;
    const Attribute& output = asAttribute(*run.metadata->featureMap.at(run.outputName));
    const tGrowerProblem problem(run.columns.size() - 1, trainingRows);
    koTerminal::runTrial([&] {
        if (run.validationType == "CV")
            refuseCrossValidationCounts(json::uint64Member(*run.validation, "number-of-runs", run.file),
                                        json::uint64Member(*run.validation, "number-of-partitions", run.file));
        if (!outputFitsMode(run.mode, output.dataType)) return;
        if (run.mode == "classification" && output.isNominal())
            readClassificationLearner(*run.learner, problem, output.dataType == dataTypeBool);
        if (run.mode == "regression") readRegressionLearner(*run.learner, problem);
    });
}

// Ends the program, as the drivers' tables would, when the output feature's type is not one that
// the learner's mode learns; a mode that no learner knows is the run's to report.
void refuseOutputOfOtherMode(const tRunSettings& run) {
    if (!isKnownMode(run.mode)) return;
    const tDataTypeId type = asAttribute(*run.metadata->featureMap.at(run.outputName)).dataType;
    if (outputFitsMode(run.mode, type)) return;
    if (run.mode == "classification") raiseOutputNotNominal();
    raiseOutputNotNumerical();
}

tLearningResult trainAndTest(const tRunSettings& run, const std::optional<std::filesystem::path>& modelFolder,
                             bool computeAuc, bool verbose) {
    const tDataFileSettings trainingFile =
        readDataFileSettings(run, json::objectMember(*run.settings, "training-dataset", run.file));
    const tDataFileSettings testingFile =
        readDataFileSettings(run, json::objectMember(*run.validation, "testing-dataset", run.file));
    const std::unique_ptr<DataSet> trainingData = loadRunData(run, trainingFile, "training-dataset");
    const std::unique_ptr<DataSet> testingData = loadRunData(run, testingFile, "testing-dataset");
    if (verbose) {
        printValidationMethod(" testing sample.");
        printRowsLoaded(*trainingData, " training instances have been loaded from: ", trainingFile.file.path);
        printRowsLoaded(*testingData, " testing instances have been loaded from: ", testingFile.file.path);
    }
    const tInputOutputFeatures training = selectOutputFeature(*trainingData, run.outputName);
    const tInputOutputFeatures testing = selectTestingFeatures(*testingData, training);
    const tDataTypeId outputType = training.output->data.dataType();
    if (outputType != testing.output->data.dataType()) {
        koTerminal::exitProgram(std::string("Label feature from testing and training do not match"));
    }
    refuseUnsoundRun(run, training.output->data.rowCount());
    const tTrainTestInput input{&run.metadataFile, run.learner, &training, &testing, modelFolder};
    if (run.mode == "classification") return classificationTrainTestTable[outputType](input, computeAuc, verbose);
    if (run.mode == "regression") return regressionTrainTestTable[outputType](input, verbose);
    unknownLearningMode(run.mode);
}

tLearningResult crossValidate(const tRunSettings& run, const std::optional<std::filesystem::path>& modelFolder,
                              bool computeAuc, bool verbose) {
    const tDataFileSettings dataFile = readDataFileSettings(run, json::objectMember(*run.settings, "training-dataset", run.file));
    const std::unique_ptr<DataSet> data = loadRunData(run, dataFile, "training-dataset");
    if (verbose) {
        printValidationMethod(" cross validation");
        printRowsLoaded(*data, " training instances have been loaded from: ", dataFile.file.path);
    }
    const tInputOutputFeatures features = selectOutputFeature(*data, run.outputName);
    const std::uint64_t runs = json::uint64Member(*run.validation, "number-of-runs", run.file);
    const std::uint64_t partitions = json::uint64Member(*run.validation, "number-of-partitions", run.file);
    const tCrossValidationInput input{&run.metadataFile, run.learner, &features, runs, partitions, modelFolder};
    if (!isKnownMode(run.mode)) unknownLearningMode(run.mode);
    checkCrossValidationInput(input);
    refuseUnsoundRun(run, features.output->data.rowCount());
    const tDataTypeId outputType = features.output->data.dataType();
    if (run.mode == "classification") {
        return classificationCrossValidationTable[outputType](input, computeAuc, verbose);
    }
    return regressionCrossValidationTable[outputType](input, verbose);
}

} // namespace

tLearningResult learnFromSettings(const std::filesystem::path& settingsFile,
                                  const std::optional<std::filesystem::path>& modelFolder, bool computeAuc,
                                  bool verbose, const tLearnRunExtras& extras) {
    tDescribedJson loaded;
    if (extras.settings == nullptr) loaded = loadDescribedJson(settingsFile, "settings-schema.json");
    else validateJson(*extras.settings, settingsFile, "settings-schema.json");
    const rapidjson::Value& settings = extras.settings != nullptr ? *extras.settings : loaded.document;
    // A model folder that may not be replaced is refused now rather than after the learning.
    if (modelFolder) checkModelFolderTarget(*modelFolder);
    // A run that prints nothing names nothing either.
    const bool nameUnread = verbose && extras.nameUnreadMembers;
    const tRunSettings run =
        readRunSettings(settings, settingsFile, verbose, extras, nameUnread ? &loaded.unreadMembers : nullptr);
    // Before the data is read; once more by the drivers below, with the training rows.
    refuseUnsoundRun(run, std::nullopt);
    if (run.validationType == "TT") return trainAndTest(run, modelFolder, computeAuc, verbose);
    if (run.validationType == "CV") return crossValidate(run, modelFolder, computeAuc, verbose);
    koTerminal::exitProgram("Unknown validation method:" + escapeControl(run.validationType));
}

struct RunSettingsJudge::tState {
    rapidjson::Document settings;
    std::filesystem::path file;
    std::optional<JsonSchema> schema; // none when it could not be loaded
    // Read at the first judgement whose settings pass the schema; none when that reading failed.
    std::optional<tRunSettings> run;
    bool problemRead = false;
    const ISettingsInputs* inputs = nullptr; // see tLearnRunExtras
};

namespace {

// The settings as a run from the judged file reads them, apart from the learner settings.
tRunSettings& readJudgedProblem(std::optional<tRunSettings>& run, const rapidjson::Value& settings,
                                const std::filesystem::path& file, const ISettingsInputs* inputs) {
    run.emplace().inputs = inputs;
    readProblemPart(*run, settings, file, false);
    return *run;
}

} // namespace

RunSettingsJudge::RunSettingsJudge(rapidjson::Document datasetSettings, const std::filesystem::path& settingsFile,
                                   const ISettingsInputs* inputs)
    : state(std::make_unique<tState>()) {
    state->settings = std::move(datasetSettings);
    state->file = settingsFile;
    state->inputs = inputs;
    koTerminal::runTrial([&] { state->schema.emplace("settings-schema.json"); });
}

RunSettingsJudge::~RunSettingsJudge() = default;

namespace {

// Learner settings standing in data-set settings for a judgement, given back after it.
struct tLent {
    rapidjson::Value* place;
    rapidjson::Value& learner;
    tLent(rapidjson::Value* place, rapidjson::Value& learner) : place(place), learner(learner) {
        if (place != nullptr) place->Swap(learner);
    }
    ~tLent() {
        if (place != nullptr) place->Swap(learner);
    }
    tLent(const tLent&) = delete;
    tLent& operator=(const tLent&) = delete;
};

} // namespace

void RunSettingsJudge::refuseUnfitInputs(rapidjson::Value& learner) {
    tState& s = *state;
    const tLent lent(learnerSettingsPlace(s.settings), learner);
    if (!s.schema) s.schema.emplace("settings-schema.json");
    s.schema->check(s.settings, s.file);
    s.problemRead = true;
    tRunSettings& run = readJudgedProblem(s.run, s.settings, s.file, s.inputs);
    if (run.validationType != "TT" && run.validationType != "CV")
        koTerminal::exitProgram("Unknown validation method:" + escapeControl(run.validationType));
    if (run.columns.count(run.outputName) == 0) koTerminal::exitProgram("Unknown feature: " + escapeControl(run.outputName));
    readLearnerPart(run);
    refuseOutputOfOtherMode(run);
    std::vector<const rapidjson::Value*> dataFiles{&json::objectMember(s.settings, "training-dataset", run.file)};
    if (run.validationType == "TT") dataFiles.push_back(&json::objectMember(*run.validation, "testing-dataset", run.file));
    for (const rapidjson::Value* dataFile : dataFiles) {
        const tDataFileSettings file = readDataFileSettings(run, *dataFile);
        if (file.type != "CSV") koTerminal::exitProgram("Unknown data type: " + escapeControl(file.type));
        refuseIrregularFile(file.file);
    }
}

const rapidjson::Value& RunSettingsJudge::settings() const { return state->settings; }

void RunSettingsJudge::refuseUnsound(rapidjson::Value& learner) {
    tState& s = *state;
    const tLent lent(learnerSettingsPlace(s.settings), learner);

    // The order of the run: the schema, the settings apart from the learner, then the learner.
    if (!s.schema || !koTerminal::runTrial([&] { s.schema->check(s.settings, s.file); })) return;
    if (!s.problemRead) {
        s.problemRead = true;
        if (!koTerminal::runTrial([&] { readJudgedProblem(s.run, s.settings, s.file, s.inputs); })) s.run.reset();
    }
    if (!s.run || !koTerminal::runTrial([&] { readLearnerPart(*s.run); })) return;
    refuseUnsoundRun(*s.run, std::nullopt);
}

std::vector<tNamedInputFile> namedInputFiles(const rapidjson::Value& settings,
                                             const std::filesystem::path& settingsFile) {
    const std::filesystem::path folder = settingsFolder(settingsFile);
    std::vector<tNamedInputFile> files;
    const auto add = [&](const char* member, const rapidjson::Value* path) {
        if (path == nullptr || !path->IsString()) return;
        files.push_back({member, joinSettingsPath(folder, path->GetString()), pathInSettingsFolder(folder, path->GetString())});
    };
    const auto dataPath = [](const rapidjson::Value* dataFile) {
        return dataFile == nullptr ? nullptr : json::findMember(*dataFile, "path");
    };
    add("metadata-file", json::findMember(settings, "metadata-file"));
    add("training-dataset", dataPath(json::findMember(settings, "training-dataset")));
    const rapidjson::Value* validation = json::findMember(settings, "validation-settings");
    const rapidjson::Value* type = validation == nullptr ? nullptr : json::findMember(*validation, "type");
    if (type != nullptr && *type == "TT") add("testing-dataset", dataPath(json::findMember(*validation, "testing-dataset")));
    return files;
}

rapidjson::Value* learnerSettingsPlace(rapidjson::Value& settings) {
    if (!settings.IsObject()) return nullptr;
    const auto member = settings.FindMember("learner-settings");
    return member == settings.MemberEnd() ? nullptr : &member->value;
}

tInputOutputFeatures selectOutputFeature(const DataSet& data, const std::string& outputName) {
    tInputOutputFeatures result;
    for (const auto& [name, column] : data.nameMap) {
        if (name != outputName) result.inputs.push_back(column);
    }
    result.output = data.find(outputName);
    if (result.output == nullptr) koTerminal::exitProgram("Unknown feature: " + escapeControl(outputName));
    return result;
}

tInputOutputFeatures selectTestingFeatures(const DataSet& testing, const tInputOutputFeatures& training) {
    tInputOutputFeatures result;
    result.output = testing.find(training.output->name);
    if (result.output == nullptr) koTerminal::exitProgram("Unknown feature: " + escapeControl(training.output->name));
    result.inputs.reserve(training.inputs.size());
    for (const Feature* input : training.inputs) {
        const Feature* column = testing.find(input->name);
        if (column == nullptr) {
            koTerminal::exitProgram("Input feature missing from the testing data set: " + escapeControl(input->name));
        }
        result.inputs.push_back(column);
    }
    return result;
}

std::filesystem::path settingsFolder(const std::filesystem::path& settingsFile) { return settingsFile.parent_path(); }

tInputFile settingsInput(const std::filesystem::path& folder, const std::string& value, const ISettingsInputs* inputs) {
    std::filesystem::path path = joinSettingsPath(folder, value);
    if (inputs == nullptr) return path;
    return inputs->file(std::move(path), pathInSettingsFolder(folder, value));
}

std::filesystem::path pathInSettingsFolder(const std::filesystem::path& folder, const std::string& value) {
    std::string_view name = value;
    // Joined to a folder, a value beginning with "/" lies inside it all the same.
    if (!folder.empty()) name.remove_prefix(std::min(name.find_first_not_of('/'), name.size()));
    return name.empty() ? std::filesystem::path(".") : std::filesystem::path(name);
}

std::filesystem::path joinSettingsPath(const std::filesystem::path& folder, const std::string& value) {
    return joinPathText(folder, value);
}

tLearningResult raiseOutputNotNominal(const tTrainTestInput&, bool, bool) { raiseOutputNotNominal(); }

tLearningResult raiseOutputNotNominal(const tCrossValidationInput&, bool, bool) { raiseOutputNotNominal(); }

const std::array<tClassificationTrainTestEntry, dataTypeCount> classificationTrainTestTable =
    makeDataTypeTable([](auto type) -> tClassificationTrainTestEntry {
        using V = typename decltype(type)::type;
        if constexpr (LabelType<V>) {
            return &trainTestClassification<V>;
        } else {
            return static_cast<tClassificationTrainTestEntry>(&raiseOutputNotNominal);
        }
    });

const std::array<tClassificationCrossValidationEntry, dataTypeCount> classificationCrossValidationTable =
    makeDataTypeTable([](auto type) -> tClassificationCrossValidationEntry {
        using V = typename decltype(type)::type;
        if constexpr (LabelType<V>) {
            return &crossValidateClassification<V>;
        } else {
            return static_cast<tClassificationCrossValidationEntry>(&raiseOutputNotNominal);
        }
    });

const std::array<tRegressionTrainTestEntry, dataTypeCount> regressionTrainTestTable =
    makeDataTypeTable([](auto type) -> tRegressionTrainTestEntry {
        using V = typename decltype(type)::type;
        if constexpr (std::is_floating_point_v<V>) {
            return &trainTestRegression<V>;
        } else {
            return &regressionTrainTestNotNumerical;
        }
    });

const std::array<tRegressionCrossValidationEntry, dataTypeCount> regressionCrossValidationTable =
    makeDataTypeTable([](auto type) -> tRegressionCrossValidationEntry {
        using V = typename decltype(type)::type;
        if constexpr (std::is_floating_point_v<V>) {
            return &crossValidateRegression<V>;
        } else {
            return &regressionCrossValidationNotNumerical;
        }
    });

} // namespace koML
