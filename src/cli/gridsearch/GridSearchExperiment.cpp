#include "cli/gridsearch/GridSearchExperiment.h"

#include <cerrno>
#include <chrono>
#include <iostream>
#include <string>
#include <type_traits>

#include <sys/stat.h>

#include "core/FileSystem.h"
#include "core/Json.h"
#include "core/JsonFile.h"
#include "core/OwnEntries.h"
#include "core/Terminal.h"
#include "learning/LearnDriver.h"

namespace koML {

namespace fs = std::filesystem;

namespace {

constexpr const char* testSettingsName = "testSettings.json";
constexpr const char* learnerSettingsName = "learner-settings.json";

void printPathLine(const char* text, const std::string& path) {
    std::cout << text << koTerminal::colourBlue << koTerminal::escapeControl(path) << koTerminal::colourReset
              << std::endl;
}

// The path in double quotes, with every quote and backslash in it escaped by a backslash.
std::string quotedPath(const fs::path& path) {
    std::string quoted = "\"";
    for (char c : path.string()) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Appends the run's evaluation of the mode's kind. A run of another kind (its settings file had
// learner settings of its own) cannot be tabled with the others.
void appendEvaluation(tGridEvaluations& evaluations, const tLearningResult& learned, const fs::path& settingsFile) {
    std::visit(
        [&](auto& figures) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(figures)>, std::monostate>) {
                using tEvaluation = typename std::decay_t<decltype(figures)>::value_type;
                const tEvaluation* evaluation = std::get_if<tEvaluation>(&learned);
                if (evaluation == nullptr) {
                    koTerminal::exitProgram("The learn run of " + koTerminal::escapeControl(settingsFile.string()) +
                                            " did not run under the learner settings' mode.");
                }
                figures.push_back(*evaluation);
            }
        },
        evaluations);
}

// Whole milliseconds between two readings taken at microsecond resolution, rounded down.
std::uint64_t elapsedMilliseconds(std::chrono::microseconds start, std::chrono::microseconds stop) {
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count();
    return nanoseconds <= 0 ? 0 : static_cast<std::uint64_t>(nanoseconds / 1000000);
}

std::chrono::microseconds clockReading() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

} // namespace

std::vector<SettingsInputs> openDatasetSettingsFolders(const std::vector<fs::path>& datasetSettingsFiles,
                                                      HeldFolders& held) {
    std::vector<SettingsInputs> folders;
    for (const fs::path& datasetSettingsFile : datasetSettingsFiles) {
        const OwnFolder* folder = held.hold(settingsFolder(datasetSettingsFile), datasetSettingsFile);
        // A folder that cannot be opened is reported as the file that cannot be read.
        if (folder == nullptr) {
            const int error = errno;
            koTerminal::exitProgram("Could not open file: " + koTerminal::escapeControl(datasetSettingsFile.string()) +
                                    ", errno:" + std::to_string(error));
        }
        folders.emplace_back(*folder, held);
    }
    return folders;
}

fs::path testSettingsPath(const fs::path& datasetSettingsFile) {
    return joinSettingsPath(settingsFolder(datasetSettingsFile), testSettingsName);
}

fs::path experimentSettingsCopy(const std::optional<fs::path>& folder) {
    return joinSettingsPath(folder.value_or(fs::path(benchmarkName)), learnerSettingsName);
}

tExperimentResult runExperiment(const fs::path& learnerSettingsFile, const std::vector<fs::path>& datasetSettingsFiles,
                                const std::optional<fs::path>& folder, bool computeAuc, bool verbose) {
    // The grid search's "benchmark" is its own folder; a folder given is the caller's.
    if (folder) createDirectories(*folder);
    const OwnFolder experimentFolder =
        folder ? OwnFolder::open(*folder) : OwnFolder::open(fs::path()).ownFolder(benchmarkName);
    const rapidjson::Document learner = loadFixedShapeJson(learnerSettingsFile);
    HeldFolders held("the experiment holds open the folder of each data-set settings file and of each file it names");
    return runExperiment({learner, learnerSettingsFile, datasetSettingsFiles,
                          openDatasetSettingsFolders(datasetSettingsFiles, held), experimentFolder, computeAuc,
                          verbose});
}

tExperimentResult runExperiment(const tExperimentInput& input, std::vector<tRunRead>* read) {
    if (input.verbose) printPathLine("Learner settings has been read from: ", input.learnerSettingsFile.string());
    const std::string mode = json::stringMember(input.learner, "mode", input.learnerSettingsFile.string());
    tExperimentResult result;
    result.evaluations = emptyEvaluations(mode);
    for (std::size_t d = 0; d < input.datasetSettingsFiles.size(); ++d) {
        const fs::path& datasetSettingsFile = input.datasetSettingsFiles[d];
        const SettingsInputs& folder = input.datasetFolders[d];
        tRunRead run;
        const tInputFile datasetSettings = folder.settingsFile(datasetSettingsFile);
        rapidjson::Document settings = loadFixedShapeJson(datasetSettings, &run.settingsDigest);
        if (input.verbose) printPathLine("Running experiment on ", datasetSettingsFile.string());
        // A document without learner settings is written as it was loaded.
        if (rapidjson::Value* place = learnerSettingsPlace(settings))
            place->CopyFrom(input.learner, settings.GetAllocator());
        const fs::path combined = testSettingsPath(datasetSettingsFile);
        writeJsonPretty(settings, folder.folder().file(testSettingsName));
        // The run learns from the settings just written, from memory, and reads the files they name
        // through the same folder. The time covers the learn run alone: loading, learning,
        // evaluating and its report.
        const tLearnRunExtras extras{read != nullptr ? &run.inputDigests : nullptr, read == nullptr, &settings, &folder};
        const std::chrono::microseconds start = clockReading();
        const tLearningResult learned =
            learnFromSettings(combined, std::nullopt, input.computeAuc, mode == "classification", extras);
        const std::chrono::microseconds stop = clockReading();
        // The run read in the folder held open: the record names it where it stands once the run
        // has ended, moved or not.
        run.resolved = resolvedInputPath(datasetSettings);
        appendEvaluation(result.evaluations, learned, combined);
        result.times.push_back(elapsedMilliseconds(start, stop));
        if (read != nullptr) read->push_back(std::move(run));
    }
    const tFolderEntry copy = input.folder.file(learnerSettingsName);
    if (input.verbose) printPathLine("Writing learner settings in: ", quotedPath(copy.shown));
    writeJsonPretty(input.learner, copy);
    return result;
}

} // namespace koML
