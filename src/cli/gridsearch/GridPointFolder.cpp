#include "cli/gridsearch/GridPointFolder.h"

#include "cli/gridsearch/GridSearchInputs.h"
#include "core/FileSystem.h"
#include "core/JsonFile.h"
#include "core/JsonParse.h"

namespace koML {

namespace fs = std::filesystem;

namespace {

constexpr const char* settingsName = "learner-settings.json";
constexpr const char* recordName = "dataset-settings.json";

// One of the search's own JSON files read back, or a null document when it is no regular file or
// holds no valid JSON.
rapidjson::Document ownJson(const OwnFolder& folder, const char* name) {
    rapidjson::Document document;
    const std::optional<std::string> text = folder.regularFileText(name);
    if (!text || json::parse(*text, document).IsError()) document.SetNull();
    return document;
}

std::string pointName(std::uint64_t k) { return "batch" + std::to_string(k); }

} // namespace

tPointPaths pointPaths(const fs::path& output, std::uint64_t k) {
    const fs::path folder = joinPathText(output, pointName(k));
    return {folder, joinPathText(folder, settingsName), joinPathText(folder, recordName), tablePath(folder)};
}

GridPointFolder::GridPointFolder(const OwnFolder& output, std::uint64_t k)
    : output(output), name(pointName(k)), texts(pointPaths(output.path(), k)) {}

std::optional<tBatchTable> GridPointFolder::finished(const rapidjson::Value& learnerSettings,
                                                     const rapidjson::Value& inputs, bool needsAuc,
                                                     std::size_t datasetCount, const std::string& mode) const {
    const std::optional<OwnFolder> folder = output.existingFolder(name);
    if (!folder) return std::nullopt;
    // The numbers of the learner settings read back exactly: the proportions are written as the
    // double images of floats, such as 0.29999998211860659, and one unit in the last place off
    // would run the point again.
    if (ownJson(*folder, settingsName) != learnerSettings) return std::nullopt;
    if (!GridSearchInputs::unchanged(ownJson(*folder, recordName), inputs, needsAuc)) return std::nullopt;
    const std::optional<std::string> table = folder->regularFileText(tableName);
    if (!table) return std::nullopt;
    tBatchTable batchTable = readBatchText(*table, mode);
    if (batchTable.datasets.size() != datasetCount) return std::nullopt;
    return batchTable;
}

OwnFolder GridPointFolder::prepareRun(const rapidjson::Value& learnerSettings) const {
    const OwnFolder folder = output.ownFolder(name);
    // Only a regular file goes: whatever else stands there is replaced when the new table is written.
    folder.removeRegularFile(tableName);
    writeJsonPretty(learnerSettings, folder.file(settingsName));
    return folder;
}

void GridPointFolder::finishRun(const OwnFolder& folder, const rapidjson::Value& runRecord,
                                const std::vector<fs::path>& datasetSettingsFiles,
                                const tExperimentResult& experiment) const {
    writeJsonPretty(runRecord, folder.file(recordName));
    writeExperimentResults(datasetSettingsFiles, experiment, folder);
}

} // namespace koML
