#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/gridsearch/GridPointFolder.h"
#include "cli/gridsearch/GridSearchInputs.h"
#include "cli/gridsearch/GridSearchOwnEntries.h"
#include "cli/gridsearch/GridSearchTables.h"
#include "cli/gridsearch/LearnerGrid.h"
#include "core/Json.h"

namespace koML {

// A grid search: every point of the grid file run on every data-set settings file, one row per
// point and file. Point k lives in the folder "batch<k>" of the output folder ("grid-search" when
// none is given), with its files (GridPointFolder). With continueSearch, a point whose folder
// holds a table made from the same learner settings and the same inputs (GridSearchInputs: the
// same data-set settings files holding the same text, naming metadata and data files of the same
// bytes, and ROC-AUC computed when this search computes it) is read back instead of run. A point
// that runs first removes the table an earlier run left in its folder: a run that ends before its
// own table leaves none, and the point runs again when resumed. The first point that runs also
// removes the summary table of an earlier search (summaryTable), which no longer matches the
// folders.
// Made, it has read the grid and judged, before anything is written: the entries of its own
// (GridSearchOwnEntries: one it cannot replace, or one whose writing would destroy an input); every
// point's learner settings against the settings schema; every data-set settings file as its runs
// read it, through its folder (its JSON and schema, its metadata and features, its output feature
// and its type against the grid's mode, and that each data file it names opens as a regular file);
// every point's learner settings on each of them; that the process may open the files a point
// needs besides the folders held; and that it can write into every folder it writes in (only the
// summary's, when it reads every point back). Only then does it make its output folder (none for a
// grid of no points); it holds its folders (GridSearchFolders) until it ends: a second search
// meeting one of them is refused at once.
class GridSearch {
public:
    GridSearch(const std::filesystem::path& gridFile, const std::vector<std::filesystem::path>& datasetSettingsFiles,
               const std::filesystem::path& outputFolder, bool computeAuc, bool continueSearch);

    tGridSearchResult run();

    // The folder of the summary table (the grid file's), opened when the search started.
    const OwnFolder& summaryFolder() const { return folders->summary(); }

private:
    struct tPoint;
    // The table of a point finished from the inputs as they are now (`current`), to read back.
    std::optional<tBatchTable> finishedTable(const GridPointFolder& folder, const rapidjson::Value& settings,
                                             const rapidjson::Value& current) const;
    // The points that the search will run rather than read back, judged before anything is written
    // as run() judges each point: every point, unless it continues an earlier search. The tables
    // of the points before the first that runs are kept for run() (firstTables).
    std::vector<std::uint64_t> pointsToRun(const std::filesystem::path& outputFolder);
    void readBack(const tBatchTable& table, const tPoint& point);
    void runPoint(const tPoint& point);
    void removeEarlierSummary();

    std::vector<std::filesystem::path> datasetSettingsFiles;
    std::vector<std::string> datasetTexts;
    bool computeAuc;
    bool continueSearch;
    LearnerGrid grid;
    std::uint64_t points;
    std::optional<GridSearchFolders> folders; // made once the search is judged fit to run
    GridSearchInputs inputs;
    tGridSearchResult result;
    std::vector<tBatchTable> firstTables; // of the points read back before the first that runs
    bool earlierSummaryRemoved = false;
};

// A whole grid search into the output folder ("grid-search" when none is given): GridSearch made
// and run.
tGridSearchResult gridSearch(const std::filesystem::path& gridFile,
                             const std::vector<std::filesystem::path>& datasetSettingsFiles,
                             const std::optional<std::filesystem::path>& outputFolder, bool computeAuc,
                             bool continueSearch);

} // namespace koML
