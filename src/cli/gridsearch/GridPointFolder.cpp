#include "cli/gridsearch/GridPointFolder.h"

#include "cli/gridsearch/GridSearchInputs.h"
#include "core/FileReading.h"
#include "core/FileSystem.h"
#include "core/JsonFile.h"
#include "core/JsonParse.h"
#include "core/OwnEntries.h"
#include "learning/LearnDriver.h"

namespace koML {

namespace fs = std::filesystem;

namespace {

// One of the search's own JSON files read back, or a null document when it is no regular file or
// holds no valid JSON.
rapidjson::Document ownJson(const fs::path& path) {
    rapidjson::Document document;
    const std::optional<std::string> text = regularFileText(path, tLinks::refuse);
    if (!text || json::parse(*text, document).IsError()) document.SetNull();
    return document;
}

} // namespace

GridPointFolder::GridPointFolder(const fs::path& output, std::uint64_t k)
    : batch(joinSettingsPath(output, "batch" + std::to_string(k))),
      settings(joinSettingsPath(batch, "learner-settings.json")),
      record(joinSettingsPath(batch, "dataset-settings.json")),
      results(tablePath(batch)) {}

std::optional<tBatchTable> GridPointFolder::finished(const rapidjson::Value& learnerSettings,
                                                     const rapidjson::Value& inputs, std::size_t datasetCount,
                                                     const std::string& mode) const {
    if (judgeOwnEntry(batch, tOwnKind::folder) != tOwnEntry::fit) return std::nullopt;
    if (judgeOwnEntry(results, tOwnKind::file) != tOwnEntry::fit) return std::nullopt;
    // The numbers of the learner settings read back exactly: the proportions are written as the
    // double images of floats, such as 0.29999998211860659, and one unit in the last place off
    // would run the point again.
    if (ownJson(settings) != learnerSettings) return std::nullopt;
    if (!GridSearchInputs::complete(inputs) || ownJson(record) != inputs) return std::nullopt;
    const std::optional<std::string> table = regularFileText(results, tLinks::refuse);
    if (!table) return std::nullopt;
    tBatchTable batchTable = readBatchText(*table, mode);
    if (batchTable.datasets.size() != datasetCount) return std::nullopt;
    return batchTable;
}

void GridPointFolder::prepareRun(const rapidjson::Value& learnerSettings, const rapidjson::Value& inputs) const {
    makeOwnFolder(batch);
    // Only a regular file goes: whatever else stands there is replaced when the new table is written.
    removeRegularFile(results);
    writeJsonPretty(learnerSettings, settings, tExistingTarget::replace);
    writeJsonPretty(inputs, record, tExistingTarget::replace);
}

} // namespace koML
