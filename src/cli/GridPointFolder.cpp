#include "cli/GridPointFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "core/FileSystem.h"
#include "core/JsonFile.h"
#include "core/JsonParse.h"
#include "core/Terminal.h"
#include "learning/LearnDriver.h"

namespace koML {

namespace fs = std::filesystem;

namespace {

enum class tLinks { follow, refuse };

// The whole text of a regular file, or nothing when the path names anything else (with
// tLinks::refuse, a symbolic link too) or cannot be read. The file is opened without blocking and
// judged by what was opened, so a pipe never makes the reader wait.
std::optional<std::string> regularFileText(const fs::path& path, tLinks links) {
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == tLinks::refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> text;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        text.emplace();
        char buffer[65536];
        ssize_t read;
        while ((read = ::read(fd, buffer, sizeof(buffer))) > 0) text->append(buffer, static_cast<std::size_t>(read));
        if (read < 0) text.reset();
    }
    ::close(fd);
    return text;
}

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

// Removes the table an earlier run left: only a regular file, the one kind of entry the search
// writes there; whatever else stands at that path is replaced when the new table is written.
void removeEarlierTable(const fs::path& table) {
    std::error_code error;
    if (fs::symlink_status(table, error).type() != fs::file_type::regular) return;
    if (!fs::remove(table, error) && error)
        koTerminal::exitProgram("Could not remove file: " + koTerminal::escapeControl(table.string()) +
                                ", errno:" + std::to_string(error.value()));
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
    removeEarlierTable(results);
    writeJsonPretty(learnerSettings, settings, tExistingTarget::replace);
    writeJsonPretty(datasetRecord(datasetSettingsFiles), record, tExistingTarget::replace);
}

} // namespace koML
