/*
 * Builds the CSV tables of an experiment and of a whole grid search, writes each as "results.csv"
 * into an opened folder, and reads a batch table back. tableText turns a tGridEvaluations variant
 * and its times into text, choosing the header and figure columns by which vector the variant
 * holds; the writers differ only in their leading cells. Reading runs the other way: csvRecords
 * splits the text into records, and readBatchText takes the evaluation kind from the mode through
 * emptyEvaluations, then reads each record's figures and time. A row count that disagrees, or a
 * cell that cannot be read, ends the program instead of returning.
 */
#include "cli/gridsearch/GridSearchTables.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <type_traits>

#include "core/AtomicFile.h"
#include "core/CsvCell.h"
#include "core/FileReading.h"
#include "core/FileSystem.h"
#include "core/Json.h"
#include "core/JsonFile.h"
#include "core/Numbers.h"
#include "core/Terminal.h"
#include "learning/LearnDriver.h"

namespace koML {

namespace fs = std::filesystem;

namespace {

// holdsGridSummary recognizes a summary by this prefix followed by a comma, so the header written
// and the test read from one constant and always agree.
constexpr const char* summaryLeadingHeader = "Learner Settings,Dataset/Settings";

[[noreturn]] void inconsistentResults() {
    koTerminal::exitProgram(std::string("The grid search results do not hold one row per data-set settings file."));
}

[[noreturn]] void formatError() {
    koTerminal::exitProgram(std::string("Batch result format error!"));
}

// Chosen by the vector's element type inside the visit. The column order here must match
// appendFigures and the cell indexes of readEvaluation: classification figures sit in cells 1–2
// with the time in 3, regression figures in 1–5 with the time in 6.
const char* figureHeaders(const std::vector<tClassificationEvaluation>&) { return "ROC-AUC,Accuracy"; }
const char* figureHeaders(const std::vector<tErrorEvaluation>&) { return "MSE,MAE,R2,R2-adjusted,RMSLE"; }

void appendFigures(std::string& line, const tClassificationEvaluation& evaluation) {
    for (float figure : {evaluation.rocAuc, evaluation.accuracy}) line += "," + tableFigure(figure);
}
void appendFigures(std::string& line, const tErrorEvaluation& evaluation) {
    for (float figure : {evaluation.mse, evaluation.mae, evaluation.r2, evaluation.r2Adjusted, evaluation.rmsle}) {
        line += "," + tableFigure(figure);
    }
}

// A table of `rows` rows under the leading header: each row's leading cells (appended by
// leadingCells(line, j)), its figures and its time.
template <class LeadingCells>
std::string tableText(const std::string& leadingHeader, const tGridEvaluations& evaluations,
                      const std::vector<std::uint64_t>& times, std::size_t rows, LeadingCells leadingCells) {
    return std::visit(
        [&](const auto& figures) -> std::string {
            // The monostate means no mode ever chose a kind, so there is no header to write; it is
            // refused like a row-count mismatch.
            if constexpr (std::is_same_v<std::decay_t<decltype(figures)>, std::monostate>) {
                inconsistentResults();
            } else {
                // Each row needs one figure set and one time: three data-set files with two
                // evaluations end the program rather than reading past the vector.
                if (figures.size() != rows || times.size() != rows) inconsistentResults();
                std::string text = leadingHeader + "," + figureHeaders(figures) + ",Time(ms)\n";
                for (std::size_t j = 0; j < rows; ++j) {
                    leadingCells(text, j);
                    appendFigures(text, figures[j]);
                    text += "," + std::to_string(times[j]) + "\n";
                }
                return text;
            }
        },
        evaluations);
}

// Writes "results.csv" into the folder and returns its path. The tables are the search's own
// files: a link, pipe or other entry that is not a folder at the path is replaced, never written
// through.
fs::path writeTable(const OwnFolder& folder, const std::string& text) {
    // The write goes through the held folder; only the path shown to the user is a name.
    const tFolderEntry target = folder.file(tableName);
    writeFileAtomically(target, text);
    return target.shown;
}

// A folder given by path to the writers of the tables, made first when missing.
OwnFolder tableFolder(const fs::path& folder) {
    // The folder is made, with its ancestors, before it is opened by path.
    createDirectories(folder);
    return OwnFolder::open(folder);
}

// The records of a CSV text, each a list of cells. A cell that starts with a double quote runs
// to the closing quote and may hold commas, line breaks and doubled quotes; any other cell ends
// at the next comma or line break.
std::vector<std::vector<std::string>> csvRecords(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    bool cellStarted = false;
    // `quoted` holds while inside quotes; `cellStarted` records that the cell already has content,
    // so a quote opens a quoted field only as a cell's first character and elsewhere is kept as
    // text.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                cell += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else {
                // A lone quote closes the field, but characters after it up to the next comma
                // still join the cell through the last branch.
                quoted = false;
            }
        } else if (c == '"' && !cellStarted) {
            quoted = true;
            cellStarted = true;
        } else if (c == ',' || c == '\n') {
            cells.push_back(std::move(cell));
            cell.clear();
            cellStarted = false;
            if (c == '\n') {
                records.push_back(std::move(cells));
                cells.clear();
            }
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    // Text without a final newline still yields its last record, and a trailing "\n" adds none:
    // "a,b" and "a,b\n" both give {"a","b"}, while "a," gives {"a",""}.
    if (cellStarted || !cells.empty()) {
        cells.push_back(std::move(cell));
        records.push_back(std::move(cells));
    }
    return records;
}

// A missing cell reads as empty, which readFigure and readTime both refuse, so a short row ends as
// a format error rather than an out-of-range access.
const std::string& cellAt(const std::vector<std::string>& record, std::size_t index) {
    static const std::string empty;
    return index < record.size() ? record[index] : empty;
}

// A figure read back; a number beyond the float range becomes an infinity.
float readFigure(const std::string& cell) {
    const std::optional<double> value = parseDouble(cell);
    if (!value) formatError();
    return saturatedFloat(*value);
}

// Whole milliseconds, digits only, as the tables write them.
std::uint64_t readTime(const std::string& cell) {
    // The leading-digit test refuses the spaces and signs strtoull would accept; without it, "-1"
    // would wrap to a huge count.
    if (cell.empty() || cell.front() < '0' || cell.front() > '9') formatError();
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(cell.c_str(), &end, 10);
    // Trailing text and ERANGE are refused, and the largest value is refused too, since strtoull
    // also returns it on overflow.
    if (end != cell.c_str() + cell.size() || errno == ERANGE || value == std::numeric_limits<unsigned long long>::max()) {
        formatError();
    }
    return value;
}

// The second parameter only picks the overload by evaluation type; its value is unused.
tClassificationEvaluation readEvaluation(const std::vector<std::string>& record, tClassificationEvaluation) {
    return {readFigure(cellAt(record, 1)), readFigure(cellAt(record, 2))};
}
tErrorEvaluation readEvaluation(const std::vector<std::string>& record, tErrorEvaluation) {
    return {readFigure(cellAt(record, 1)), readFigure(cellAt(record, 2)), readFigure(cellAt(record, 3)),
            readFigure(cellAt(record, 4)), readFigure(cellAt(record, 5))};
}

void refuseEmptySummary(const tGridSearchResult& result) {
    if (result.learnerSettings.empty()) {
        koTerminal::exitProgram(std::string("No learner settings in the grid search output!"));
    }
}

// The summary table, written into the folder, and where it was written.
void writeSummaryTable(const tGridSearchResult& result, const OwnFolder& folder) {
    // Each row pairs a point with a data-set file, so datasets and learnerSettings must agree
    // here, and evaluations and times are checked against the same count in tableText.
    const std::size_t rows = result.datasets.size();
    if (result.learnerSettings.size() != rows) inconsistentResults();
    const std::string text = tableText(summaryLeadingHeader, result.evaluations, result.times, rows,
                                       [&](std::string& line, std::size_t j) {
                                           line += csvCell(result.learnerSettings[j]) + "," + csvCell(result.datasets[j]);
                                       });
    const fs::path target = writeTable(folder, text);
    // The path is printed with control characters escaped.
    std::cout << "Results are written in " << koTerminal::escapeControl(target.string()) << std::endl;
}

} // namespace

std::string tableFigure(float value) { return figureText(value); }

fs::path tablePath(const fs::path& folder) { return joinSettingsPath(folder, tableName); }

fs::path summaryFolder(const fs::path& gridFile) { return settingsFolder(gridFile); }

fs::path summaryTable(const fs::path& gridFile) { return tablePath(summaryFolder(gridFile)); }

bool holdsGridSummary(const OwnFolder& folder) {
    const std::optional<std::string> text = folder.regularFileText(tableName);
    // Experiment tables begin "Dataset/Settings," and so are never taken for a summary.
    return text && text->starts_with(std::string(summaryLeadingHeader) + ",");
}

tGridEvaluations emptyEvaluations(const std::string& mode) {
    if (mode == "classification") return std::vector<tClassificationEvaluation>{};
    if (mode == "regression") return std::vector<tErrorEvaluation>{};
    // exitProgram ends the program, so this path returns no value.
    koTerminal::exitProgram("Unknown learning mode:" + koTerminal::escapeControl(mode));
}

void writeExperimentResults(const fs::path& learnerSettingsFile, const std::vector<fs::path>& datasetSettingsFiles,
                            const tExperimentResult& result, const std::optional<fs::path>& folder) {
    const rapidjson::Document settings = loadFixedShapeJson(learnerSettingsFile);
    const std::string mode = json::stringMember(settings, "mode", learnerSettingsFile.string());
    // The learner settings' mode must match the kind the result holds: "regression" gives index 2,
    // and classification figures at index 1 end the program.
    if (emptyEvaluations(mode).index() != result.evaluations.index()) inconsistentResults();
    // With no folder given, the table goes to "benchmark" under the working directory.
    writeExperimentResults(datasetSettingsFiles, result, tableFolder(folder.value_or(fs::path("benchmark"))));
}

void writeExperimentResults(const std::vector<fs::path>& datasetSettingsFiles, const tExperimentResult& result,
                            const OwnFolder& folder) {
    const std::string text =
        tableText("Dataset/Settings", result.evaluations, result.times, datasetSettingsFiles.size(),
                  [&](std::string& line, std::size_t i) { line += csvCell(datasetSettingsFiles[i].string()); });
    writeTable(folder, text);
}

void writeGridSearchSummary(const tGridSearchResult& result, const std::optional<fs::path>& folder) {
    refuseEmptySummary(result);
    if (folder) std::cout << std::endl;
    writeSummaryTable(result, tableFolder(folder.value_or(fs::path("grid-search"))));
}

void writeGridSearchSummary(const tGridSearchResult& result, const OwnFolder& folder) {
    refuseEmptySummary(result);
    std::cout << std::endl;
    writeSummaryTable(result, folder);
}

std::optional<double> parseDouble(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    // end == begin refuses empty text and text that strtod cannot begin; the second test refuses
    // anything left over, trailing spaces included, though strtod skips leading spaces.
    if (end == begin || end != begin + text.size()) return std::nullopt;
    return value;
}

tBatchTable readBatchTable(const fs::path& table, const std::string& mode) {
    return readBatchText(readWholeFile(table), mode);
}

tBatchTable readBatchText(const std::string& text, const std::string& mode) {
    const std::vector<std::vector<std::string>> records = csvRecords(text);
    tBatchTable batch;
    batch.result.evaluations = emptyEvaluations(mode);
    // Starting at 1 skips the first record whatever it holds.
    for (std::size_t r = 1; r < records.size(); ++r) {
        const std::vector<std::string>& record = records[r];
        // csvRecords turns a blank line into a record of one empty cell.
        if (record.size() == 1 && record[0].empty()) continue; // an empty line
        std::visit(
            [&](auto& figures) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(figures)>, std::monostate>) {
                    using tEvaluation = typename std::decay_t<decltype(figures)>::value_type;
                    figures.push_back(readEvaluation(record, tEvaluation{}));
                    // The time follows the figures: 1 + 2 for classification, 1 + 5 for
                    // regression.
                    const std::size_t timeCell = std::is_same_v<tEvaluation, tClassificationEvaluation> ? 3 : 6;
                    batch.result.times.push_back(readTime(cellAt(record, timeCell)));
                }
            },
            batch.result.evaluations);
        // record[0] always exists, because csvRecords pushes a cell before each record it ends.
        batch.datasets.push_back(record[0]);
    }
    return batch;
}

} // namespace koML
