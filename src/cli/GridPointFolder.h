#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/GridSearchTables.h"
#include "core/Json.h"

namespace koML {

// The folder "batch<k>" of grid point k in the search's output folder, and the search's own files
// in it:
// - "learner-settings.json", the point's learner settings;
// - "dataset-settings.json", the data-set settings files the point ran on: each one's path text
//   and its whole text as it was when the point started;
// - "results.csv", the point's table, written once every run of the point has finished.
// The search writes these as regular files, replacing a link, pipe or other entry that is not a
// folder at their paths (what a link points to stays untouched), and reads them back only when
// they are regular files: a link is never followed, so no file from elsewhere passes for a
// point's own, and no pipe makes the search wait.
class GridPointFolder {
public:
    GridPointFolder(const std::filesystem::path& output, std::uint64_t k);

    const std::filesystem::path& folder() const { return batch; }
    const std::filesystem::path& settingsFile() const { return settings; }
    const std::filesystem::path& recordFile() const { return record; }
    const std::filesystem::path& table() const { return results; }

    // The table of a point that finished earlier under the same learner settings, on the same
    // data-set settings files holding the same text as now; nothing when the point must run
    // (again). Reading the table ends the program on a malformed row ("Batch result format error!").
    std::optional<tBatchTable> finished(const rapidjson::Value& learnerSettings,
                                        const std::vector<std::filesystem::path>& datasetSettingsFiles,
                                        const std::string& mode) const;

    // Readies the folder for the point to run: made when missing; the table an earlier run left is
    // removed first, so that the folder never holds a table its other files did not produce and
    // a run that ends before its own table (refused, killed) leaves none; then the learner
    // settings and the record of the data-set settings files are written.
    void prepareRun(const rapidjson::Value& learnerSettings,
                    const std::vector<std::filesystem::path>& datasetSettingsFiles) const;

private:
    std::filesystem::path batch;
    std::filesystem::path settings;
    std::filesystem::path record;
    std::filesystem::path results;
};

} // namespace koML
