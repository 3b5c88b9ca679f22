#include "cli/gridsearch/GridSearch.h"

#include <iostream>

#include "cli/gridsearch/GridPointFolder.h"
#include "cli/gridsearch/GridSearchExperiment.h"
#include "cli/gridsearch/GridSearchInputs.h"
#include "cli/gridsearch/GridSearchOwnEntries.h"
#include "core/JsonFile.h"
#include "core/OwnEntries.h"
#include "core/ProgressBar.h"
#include "core/Terminal.h"
#include "learning/LearnDriver.h"
#include "learning/UnreadLearnMembers.h"

namespace koML {

namespace fs = std::filesystem;

namespace {

// The rows of the mode's kind that the search collects, made when the first rows come (by then
// the mode is known to be one a learner knows) or at the end.
void ensureEvaluations(tGridSearchResult& result, const std::string& mode) {
    if (std::holds_alternative<std::monostate>(result.evaluations)) result.evaluations = emptyEvaluations(mode);
}

void appendRows(tGridSearchResult& result, const tExperimentResult& experiment,
                const std::vector<std::string>& datasetTexts, const std::string& settingsText) {
    std::visit(
        [&](auto& figures) {
            using tFigures = std::decay_t<decltype(figures)>;
            if constexpr (!std::is_same_v<tFigures, std::monostate>) {
                const tFigures& added = std::get<tFigures>(experiment.evaluations);
                figures.insert(figures.end(), added.begin(), added.end());
            }
        },
        result.evaluations);
    result.times.insert(result.times.end(), experiment.times.begin(), experiment.times.end());
    result.datasets.insert(result.datasets.end(), datasetTexts.begin(), datasetTexts.end());
    result.learnerSettings.insert(result.learnerSettings.end(), datasetTexts.size(), settingsText);
}

// Judges every point's learner settings against the settings schema, then every data-set settings
// file, then every point's learner settings on each of them, in the order the search runs them,
// before anything is written: grid values that the schema refuses, a data-set settings file that
// cannot serve, or settings that cannot produce a sound run (a point of no trees, say), would
// otherwise end a long search at their point, after every point before it. Each data-set settings
// file, with its metadata, is read once for all the points, through its folder as the runs read
// it. A search of no points, or of no data-set settings file, runs nothing and judges nothing.
void refuseUnfitRuns(const LearnerGrid& grid, std::uint64_t points, const std::vector<fs::path>& datasetSettingsFiles,
                     const std::vector<SettingsInputs>& folders) {
    if (points == 0 || datasetSettingsFiles.empty()) return;
    grid.refuseSchemaBreakingPoints();
    std::vector<std::optional<RunSettingsJudge>> judges(datasetSettingsFiles.size());
    rapidjson::Document first = grid.settings(1);
    for (std::size_t d = 0; d < judges.size(); ++d) {
        const fs::path& file = datasetSettingsFiles[d];
        auto judge = [&] {
            judges[d].emplace(loadFixedShapeJson(folders[d].settingsFile(file)), file, &folders[d]);
            judges[d]->refuseUnfitInputs(first);
        };
        // The run's own message does not always name the file ("Unknown feature: Specie"): the
        // file is named above it, where the search has printed nothing of it yet.
        if (!koTerminal::runTrial(judge)) {
            std::cout << "Data-set settings " << koTerminal::colourBlue << koTerminal::escapeControl(file.string())
                      << koTerminal::colourReset << ":" << std::endl;
            judge();
        }
        // Once here, for every point: the learn runs of the points name nothing.
        nameUnreadLearnMembers(judges[d]->settings(), file, &folders[d]);
    }
    std::uint64_t k = 0;
    std::size_t d = 0;
    // The refusal's own text names neither the point nor the file.
    const koTerminal::RefusalHeading heading([&](std::ostream& out) {
        out << "Grid point " << k << " (batch" << k << ") on data-set settings " << koTerminal::colourBlue
            << koTerminal::escapeControl(datasetSettingsFiles[d].string()) << koTerminal::colourReset << ":";
    });
    for (k = 1; k <= points; ++k) {
        rapidjson::Document learner = grid.settings(k);
        for (d = 0; d < judges.size(); ++d) judges[d]->refuseUnsound(learner);
    }
}

// The grid file read, as the search says it has been.
rapidjson::Document readGrid(const fs::path& gridFile) {
    rapidjson::Document document = loadFixedShapeJson(gridFile);
    std::cout << "Grid search settings has been read from: " << koTerminal::colourBlue
              << koTerminal::escapeControl(gridFile.string()) << koTerminal::colourReset << std::endl;
    return document;
}

} // namespace

struct GridSearch::tPoint {
    std::uint64_t k;
    GridPointFolder folder;
    rapidjson::Document settings;
};

GridSearch::GridSearch(const fs::path& gridFile, const std::vector<fs::path>& datasetSettingsFiles,
                       const fs::path& outputFolder, bool computeAuc, bool continueSearch)
    : datasetSettingsFiles(datasetSettingsFiles), computeAuc(computeAuc), continueSearch(continueSearch),
      grid(readGrid(gridFile), gridFile.string()), points(grid.size()), inputs(datasetSettingsFiles) {
    const tGridSearchPaths paths{gridFile, datasetSettingsFiles, outputFolder, points};
    refuseUnfitOwnEntries(paths);
    // The folders are opened, and those of the data-set settings files held; nothing is made yet.
    folders.emplace(paths);
    refuseUnfitRuns(grid, points, datasetSettingsFiles, folders->datasetSettings());
    if (points > 0) folders->refuseTooFewDescriptors();
    folders->refuseUnwritable(paths, pointsToRun(outputFolder));
    // Only a search that may run makes its output folder, and holds it from then on; a search of no
    // points writes nothing.
    if (points > 0) folders->makeOutput(outputFolder);
    for (const fs::path& file : datasetSettingsFiles) datasetTexts.push_back(file.string());
}

tGridSearchResult GridSearch::run() {
    koTerminal::ProgressBar progress(points, 50);
    progress.update(0);
    for (std::uint64_t k = 1; k <= points; ++k) {
        const tPoint point{k, GridPointFolder(folders->output(), k), grid.settings(k)};
        std::optional<tBatchTable> finished;
        // The points before the first that runs were judged as the search started, and nothing has
        // run since; every later point is judged anew, as its inputs are when it comes.
        if (k <= firstTables.size()) finished = std::move(firstTables[k - 1]);
        else if (continueSearch)
            finished = finishedTable(point.folder, point.settings, inputs.current(folders->datasetSettings()));
        if (finished) readBack(*finished, point);
        else runPoint(point);
        progress.update(k);
    }
    std::cout << "\nGrid search completed.\n" << std::flush;
    ensureEvaluations(result, grid.mode());
    // The summary step ends a search without rows with its own sentence; why a grid has no point is
    // said right above it.
    if (points == 0) grid.explainNoPoint();
    return std::move(result);
}

std::optional<tBatchTable> GridSearch::finishedTable(const GridPointFolder& folder, const rapidjson::Value& settings,
                                                     const rapidjson::Value& current) const {
    // Only classification computes ROC-AUC: a regression point is the same with or without.
    const bool needsAuc = computeAuc && grid.mode() == "classification";
    return folder.finished(settings, current, needsAuc, datasetSettingsFiles.size(), grid.mode());
}

std::vector<std::uint64_t> GridSearch::pointsToRun(const fs::path& outputFolder) {
    const std::optional<OwnFolder> output = continueSearch ? OwnFolder::tryOpen(outputFolder) : std::nullopt;
    const rapidjson::Document current =
        output ? inputs.current(folders->datasetSettings()) : rapidjson::Document(rapidjson::kNullType);
    std::vector<std::uint64_t> running;
    for (std::uint64_t k = 1; k <= points; ++k) {
        std::optional<tBatchTable> table;
        if (output) table = finishedTable(GridPointFolder(*output, k), grid.settings(k), current);
        if (!table) running.push_back(k);
        else if (running.empty()) firstTables.push_back(std::move(*table));
    }
    return running;
}

void GridSearch::readBack(const tBatchTable& table, const tPoint& point) {
    ensureEvaluations(result, grid.mode());
    tExperimentResult rows = table.result;
    // A search without ROC-AUC reads back points that computed it; its summary holds the value of
    // none computed on every row, never a figure beside it. The point's own table keeps its figures.
    if (!computeAuc) {
        if (auto* figures = std::get_if<std::vector<tClassificationEvaluation>>(&rows.evaluations))
            for (tClassificationEvaluation& figure : *figures) figure.rocAuc = 0;
    }
    appendRows(result, rows, table.datasets, point.folder.paths().settings.string());
}

void GridSearch::runPoint(const tPoint& point) {
    removeEarlierSummary();
    const OwnFolder folder = point.folder.prepareRun(point.settings);
    const fs::path& settingsFile = point.folder.paths().settings;
    std::vector<tRunRead> read;
    const tExperimentResult experiment =
        runExperiment({point.settings, settingsFile, datasetSettingsFiles, folders->datasetSettings(),
                       folders->benchmark(), computeAuc, true},
                      &read);
    point.folder.finishRun(folder, GridSearchInputs::ofRun(read, computeAuc), datasetSettingsFiles, experiment);
    ensureEvaluations(result, grid.mode());
    appendRows(result, experiment, datasetTexts, settingsFile.string());
}

// The summary an earlier search left beside the grid file is removed when the search first changes
// a batch folder: from then on the summary no longer matches the folders, and a search that ends
// early must not leave it behind (a resumed search writes it anew from the tables). Only a summary
// table the search wrote is removed, never another regular file of that name; a link (the link
// itself, never what it leads to), a pipe or another entry that is no file goes as well, since the
// summary is written in its place.
void GridSearch::removeEarlierSummary() {
    if (earlierSummaryRemoved) return;
    earlierSummaryRemoved = true;
    const OwnFolder& summary = folders->summary();
    if (holdsGridSummary(summary)) summary.removeRegularFile(tableName);
    else summary.removeReplaceable(tableName);
}

tGridSearchResult gridSearch(const fs::path& gridFile, const std::vector<fs::path>& datasetSettingsFiles,
                             const std::optional<fs::path>& outputFolder, bool computeAuc, bool continueSearch) {
    return GridSearch(gridFile, datasetSettingsFiles, outputFolder.value_or(fs::path("grid-search")), computeAuc,
                      continueSearch)
        .run();
}

} // namespace koML
