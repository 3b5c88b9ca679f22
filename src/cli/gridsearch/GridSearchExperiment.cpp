#include "cli/gridsearch/GridSearchExperiment.h"

#include <chrono>
#include <iostream>
#include <string>
#include <type_traits>

#include "core/FileSystem.h"
#include "core/Json.h"
#include "core/JsonFile.h"
#include "core/OwnEntries.h"
#include "core/Terminal.h"
#include "learning/LearnDriver.h"

namespace koML {

namespace fs = std::filesystem;

namespace {

const fs::path& experimentFolder(const std::optional<fs::path>& folder) {
    static const fs::path benchmark("benchmark");
    return folder ? *folder : benchmark;
}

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

fs::path testSettingsPath(const fs::path& datasetSettingsFile) {
    return joinSettingsPath(settingsFolder(datasetSettingsFile), "testSettings.json");
}

fs::path experimentSettingsCopy(const std::optional<fs::path>& folder) {
    return joinSettingsPath(experimentFolder(folder), "learner-settings.json");
}

tExperimentResult runExperiment(const fs::path& learnerSettingsFile, const std::vector<fs::path>& datasetSettingsFiles,
                                const std::optional<fs::path>& folder, bool computeAuc, bool verbose) {
    // The grid search's "benchmark" is its own folder; a folder given is the caller's.
    if (folder) createDirectories(*folder);
    else makeOwnFolder(experimentFolder(folder));
    const rapidjson::Document learner = loadFixedShapeJson(learnerSettingsFile);
    if (verbose) printPathLine("Learner settings has been read from: ", learnerSettingsFile.string());
    const std::string mode = json::stringMember(learner, "mode", learnerSettingsFile.string());
    tExperimentResult result;
    result.evaluations = emptyEvaluations(mode);
    for (const fs::path& datasetSettingsFile : datasetSettingsFiles) {
        rapidjson::Document settings = loadFixedShapeJson(datasetSettingsFile);
        if (verbose) printPathLine("Running experiment on ", datasetSettingsFile.string());
        // A document without learner settings is written as it was loaded.
        if (rapidjson::Value* place = learnerSettingsPlace(settings)) place->CopyFrom(learner, settings.GetAllocator());
        const fs::path combined = testSettingsPath(datasetSettingsFile);
        writeJsonPretty(settings, combined, tExistingTarget::replace);
        // The time covers the learn run alone: loading, learning, evaluating and its report.
        const std::chrono::microseconds start = clockReading();
        const tLearningResult learned = learnFromSettings(combined, std::nullopt, computeAuc, mode == "classification");
        const std::chrono::microseconds stop = clockReading();
        appendEvaluation(result.evaluations, learned, combined);
        result.times.push_back(elapsedMilliseconds(start, stop));
    }
    const fs::path copy = experimentSettingsCopy(folder);
    if (verbose) printPathLine("Writing learner settings in: ", quotedPath(copy));
    writeJsonPretty(learner, copy, tExistingTarget::replace);
    return result;
}

} // namespace koML
