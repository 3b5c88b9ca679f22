#include "cli/GridPointFolder.h"

#include <system_error>

#include "core/FileReading.h"
#include "core/FileSystem.h"
#include "core/JsonFile.h"
#include "core/JsonParse.h"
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

// The record of the data-set settings files as they are now: {"dataset-settings": [{"path":
// path text, "text": whole text, or null where it cannot be read}, ...]}. Each is compared by its
// whole text, so any change counts, whatever the file's length or time stamps say.
rapidjson::Document datasetRecord(const std::vector<fs::path>& datasetSettingsFiles) {
    rapidjson::Document record(rapidjson::kObjectType);
    auto& allocator = record.GetAllocator();
    rapidjson::Value files(rapidjson::kArrayType);
    for (const fs::path& file : datasetSettingsFiles) {
        rapidjson::Value entry(rapidjson::kObjectType);
        entry.AddMember("path", rapidjson::Value(file.string(), allocator), allocator);
        const std::optional<std::string> text = regularFileText(file, tLinks::follow);
        entry.AddMember("text", text ? rapidjson::Value(*text, allocator) : rapidjson::Value(), allocator);
        files.PushBack(entry, allocator);
    }
    record.AddMember("dataset-settings", files, allocator);
    return record;
}

// Whether every data-set settings file of the record could be read.
bool readWhole(const rapidjson::Document& record) {
    for (const rapidjson::Value& entry : record["dataset-settings"].GetArray()) {
        if (entry["text"].IsNull()) return false;
    }
    return true;
}

} // namespace

GridPointFolder::GridPointFolder(const fs::path& output, std::uint64_t k)
    : batch(joinSettingsPath(output, "batch" + std::to_string(k))),
      settings(joinSettingsPath(batch, "learner-settings.json")),
      record(joinSettingsPath(batch, "dataset-settings.json")),
      results(tablePath(batch)) {}

std::optional<tBatchTable> GridPointFolder::finished(const rapidjson::Value& learnerSettings,
                                                     const std::vector<fs::path>& datasetSettingsFiles,
                                                     const std::string& mode) const {
    std::error_code error;
    if (fs::symlink_status(results, error).type() != fs::file_type::regular) return std::nullopt;
    // The numbers of the learner settings read back exactly: the proportions are written as the
    // double images of floats, such as 0.29999998211860659, and one unit in the last place off
    // would run the point again.
    if (ownJson(settings) != learnerSettings) return std::nullopt;
    const rapidjson::Document now = datasetRecord(datasetSettingsFiles);
    if (!readWhole(now) || ownJson(record) != now) return std::nullopt;
    tBatchTable batchTable = readBatchTable(results, mode);
    std::vector<std::string> datasetTexts;
    for (const fs::path& file : datasetSettingsFiles) datasetTexts.push_back(file.string());
    if (batchTable.datasets != datasetTexts) return std::nullopt;
    return batchTable;
}

void GridPointFolder::prepareRun(const rapidjson::Value& learnerSettings,
                                 const std::vector<fs::path>& datasetSettingsFiles) const {
    createDirectories(batch);
    // Only a regular file goes: whatever else stands there is replaced when the new table is written.
    removeRegularFile(results);
    writeJsonPretty(learnerSettings, settings, tExistingTarget::replace);
    writeJsonPretty(datasetRecord(datasetSettingsFiles), record, tExistingTarget::replace);
}

} // namespace koML
