#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/gridsearch/GridSearchTables.h"
#include "core/Json.h"
#include "core/OwnEntries.h"

namespace koML {

// The folder "batch<k>" of grid point k in the search's output folder, and the search's own files
// in it:
// - "learner-settings.json", the point's learner settings;
// - "dataset-settings.json", the record of everything the point's runs read (GridSearchInputs);
// - "results.csv", the point's table, written last, once every run of the point has finished.
// The folder and its files are the search's own (core/OwnEntries.h): they are made, written, read
// and removed relative to the output folder that the search holds open and to the point's folder,
// opened once without following a link, never through a path resolved again. What stands at
// their names and is not theirs is replaced; nothing from elsewhere passes for a point's own, and
// no pipe makes the search wait.
// The path texts of point k's folder and files in the output folder, for the rows of the tables,
// for messages and for the checks made before any work.
struct tPointPaths {
    std::filesystem::path folder, settings, record, table;
};
tPointPaths pointPaths(const std::filesystem::path& output, std::uint64_t k);

class GridPointFolder {
public:
    GridPointFolder(const OwnFolder& output, std::uint64_t k);

    const tPointPaths& paths() const { return texts; }

    // The table of a point that finished earlier under the same learner settings from the same
    // inputs as now (`inputs`, GridSearchInputs::current), having computed ROC-AUC when `needsAuc`;
    // one row per data-set settings file. Nothing when the point must run (again). Reading
    // the table ends the program on a malformed row ("Batch result format error!").
    std::optional<tBatchTable> finished(const rapidjson::Value& learnerSettings, const rapidjson::Value& inputs,
                                        bool needsAuc, std::size_t datasetCount, const std::string& mode) const;

    // Readies the folder for the point to run and returns it, open: made a folder of the search's
    // own; the table an earlier run left is removed first, so that the folder never holds a table
    // its other files did not produce and a run that ends before its own table (refused, killed)
    // leaves none; then the learner settings are written.
    OwnFolder prepareRun(const rapidjson::Value& learnerSettings) const;

    // Ends the point's run: the record of what its runs read, then its table.
    void finishRun(const OwnFolder& folder, const rapidjson::Value& runRecord,
                   const std::vector<std::filesystem::path>& datasetSettingsFiles,
                   const tExperimentResult& experiment) const;

private:
    const OwnFolder& output;
    std::string name;
    tPointPaths texts;
};

} // namespace koML
