#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/gridsearch/GridSearchTables.h"
#include "core/Json.h"

namespace koML {

// The folder "batch<k>" of grid point k in the search's output folder, and the search's own files
// in it:
// - "learner-settings.json", the point's learner settings;
// - "dataset-settings.json", the record of everything the point learnt from (GridSearchInputs),
//   as it was when the point started;
// - "results.csv", the point's table, written once every run of the point has finished.
// The folder and its files are the search's own (core/OwnEntries.h): the folder is a real folder,
// never reached through a link, and the files are written as regular files in place of whatever
// else stands at their paths. They are read back only when they are regular files in a real
// folder: no link is followed, so nothing from elsewhere passes for a point's own, and no pipe
// makes the search wait.
class GridPointFolder {
public:
    GridPointFolder(const std::filesystem::path& output, std::uint64_t k);

    const std::filesystem::path& folder() const { return batch; }
    const std::filesystem::path& settingsFile() const { return settings; }
    const std::filesystem::path& recordFile() const { return record; }
    const std::filesystem::path& table() const { return results; }

    // The table of a point that finished earlier under the same learner settings from the same
    // inputs as now (`inputs`, a complete record), one row per data-set settings file; nothing
    // when the point must run (again). Reading the table ends the program on a malformed row
    // ("Batch result format error!").
    std::optional<tBatchTable> finished(const rapidjson::Value& learnerSettings, const rapidjson::Value& inputs,
                                        std::size_t datasetCount, const std::string& mode) const;

    // Readies the folder for the point to run: made a folder of the search's own; the table an
    // earlier run left is removed first, so that the folder never holds a table its other files
    // did not produce and a run that ends before its own table (refused, killed) leaves none; then
    // the learner settings and the record of the inputs are written.
    void prepareRun(const rapidjson::Value& learnerSettings, const rapidjson::Value& inputs) const;

private:
    std::filesystem::path batch;
    std::filesystem::path settings;
    std::filesystem::path record;
    std::filesystem::path results;
};

} // namespace koML
