#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/LearningResult.h"
#include "core/OwnEntries.h"

namespace koML {

// The figures of a run of learns: nothing yet, or one evaluation per row of the kind of the
// learner's mode.
using tGridEvaluations =
    std::variant<std::monostate, std::vector<tClassificationEvaluation>, std::vector<tErrorEvaluation>>;

// One experiment: an evaluation and a duration in whole milliseconds per data-set settings file.
struct tExperimentResult {
    tGridEvaluations evaluations;
    std::vector<std::uint64_t> times;
};

// A whole grid search: one row per grid point and data-set settings file, in grid-point order.
// `datasets` holds the data-set settings texts, `learnerSettings` the path texts of the points'
// learner-settings files.
struct tGridSearchResult {
    tGridEvaluations evaluations;
    std::vector<std::uint64_t> times;
    std::vector<std::string> datasets;
    std::vector<std::string> learnerSettings;
};

// The table "results.csv" of a folder, joined as a settings path.
std::filesystem::path tablePath(const std::filesystem::path& folder);

// The folder of the summary table of a search, the grid file's folder, and the table itself.
std::filesystem::path summaryFolder(const std::filesystem::path& gridFile);
std::filesystem::path summaryTable(const std::filesystem::path& gridFile);

// The name of every table in its folder.
inline constexpr const char* tableName = "results.csv";

// Whether the folder holds, as a regular file "results.csv" (links not followed), a summary table
// that writeGridSearchSummary wrote: it begins with a summary header.
bool holdsGridSummary(const OwnFolder& folder);

// Writes an experiment's table "results.csv" into `folder` ("benchmark" when none is given):
// one row per data-set settings file, under the header of the learner settings' mode. A link,
// pipe or other entry that is not a folder at the table's path is replaced, not written through.
void writeExperimentResults(const std::filesystem::path& learnerSettingsFile,
                            const std::vector<std::filesystem::path>& datasetSettingsFiles,
                            const tExperimentResult& result, const std::optional<std::filesystem::path>& folder);
// The same into a folder that the grid search holds open (core/OwnEntries.h), under the mode of
// the result's evaluations.
void writeExperimentResults(const std::vector<std::filesystem::path>& datasetSettingsFiles,
                            const tExperimentResult& result, const OwnFolder& folder);

// Writes the summary table "results.csv" into `folder` ("grid-search" when none is given) and
// says where. As with the batch tables, what stands at its path is replaced, not written through.
// The mode is the one the search ran under, the kind of the record's evaluations.
void writeGridSearchSummary(const tGridSearchResult& result, const std::optional<std::filesystem::path>& folder);
// The same into a folder that the grid search holds open, after an empty line.
void writeGridSearchSummary(const tGridSearchResult& result, const OwnFolder& folder);

// The whole text read as a number by strtod, or nothing (no character read, or text left over).
// Infinities and NaN are numbers here: the tables write them as "inf", "-inf" and "nan".
std::optional<double> parseDouble(const std::string& text);

// The rows of a batch table read back under `mode`: the header line is skipped unseen, empty
// lines are skipped, quoted cells are unquoted. A row that does not hold the mode's figures and
// time ends the program with "Batch result format error!".
struct tBatchTable {
    tExperimentResult result;
    std::vector<std::string> datasets;
};
tBatchTable readBatchTable(const std::filesystem::path& table, const std::string& mode);
// The same for the text of a table already read.
tBatchTable readBatchText(const std::string& text, const std::string& mode);

// The evaluations of the mode ("classification" or "regression"), empty; any other mode ends
// the program with "Unknown learning mode:" followed by the mode.
tGridEvaluations emptyEvaluations(const std::string& mode);

// The table line of a figure: a float as a default-formatted output stream writes it (six
// significant digits, "inf", "nan").
std::string tableFigure(float value);

} // namespace koML
