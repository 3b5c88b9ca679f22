#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace koPrep {

// What replaces a missing value of a nominal column.
enum NominalRecoveryStrategy : int { nominalRemove = 0, nominalMostCommon = 1, nominalLeastCommon = 2, nominalNew = 3 };
// What replaces a missing or unreadable value of a numerical column.
enum NumericalRecoveryStrategy : int {
    numericalRemove = 0,
    numericalMean = 1,
    numericalMedian = 2,
    numericalNewAboveMax = 3,
    numericalNewUnderMin = 4
};

// The rule for one attribute: kind 0 numerical, 1 nominal; no replacement means a row with
// a missing value in this column is left out.
struct tFeatureReplacement {
    int kind;
    std::optional<std::string> replacement;
};

// The statistics a numerical replacement is taken from.
struct tNumericalStats {
    double mean;
    double median;
    double min;
    double max;
};

// A numerical replacement text and, for the new-value strategies, the new bound it sets.
struct tNumericalReplacement {
    std::optional<std::string> text;
    std::optional<double> newMin;
    std::optional<double> newMax;
};

// The replacement of a numerical column under `code`, for a column of single precision
// ("f32") or double precision. Values are computed in double and written in "%f" form;
// a new value above the maximum (under the minimum) that would not read back beyond the old
// bound in the column's precision becomes the next value of that precision beyond it,
// written so that it reads back exactly. Ends the program on an unknown code, or when no
// such value exists (`name` is the attribute's).
tNumericalReplacement numericalReplacement(int code, const tNumericalStats& stats, bool singlePrecision,
                                           const std::string& name);

struct tSimpleSanitiserInput {
    const std::set<std::string>* placeHolders;
    const std::map<std::string, tFeatureReplacement>* replacements;
    std::size_t attributeCount;
    const std::filesystem::path* dataFile;
};

// The cleaned copy of one data file and what became of the file's lines. Each line is read as a row
// of its own, so a row that quoted line breaks split into several lines (see endsInsideQuotes) is
// read as several: each of its lines is left out or written like any other.
struct tSanitisedFile {
    std::filesystem::path path;
    std::uint64_t lines = 0;          // the file's lines after the header, blank lines not counted
    std::uint64_t writtenRows = 0;    // lines written to the copy
    // Rows of one line left out: for a missing value in a column whose strategy is "remove", or
    // for too few cells for every attribute.
    std::uint64_t removedRows = 0;
    std::uint64_t shortRows = 0;
    std::uint64_t splitLinesOut = 0;  // lines of split rows left out, for either reason
    std::uint64_t splitLinesKept = 0; // lines of split rows written to the copy, each as a row
};

// Why lines were left out, e.g. "2 with too few cells, 1 of a row split by a quoted line break":
// the non-zero counts of `file`, in the order of its fields.
std::string leftOutReasons(const tSanitisedFile& file);

// How many lines were left out, e.g. "3 rows" or "1 line": rows as long as none of them is a line of
// a split row.
std::string leftOutCount(const tSanitisedFile& file);

// The plan for the columns of one header (whose names readHeader found distinct): per header
// cell, the rule of its attribute or nothing for a column the metadata does not describe. Ends
// the program when the header lacks an attribute.
std::vector<std::optional<tFeatureReplacement>> columnPlan(const std::vector<std::string>& header,
                                                           const std::map<std::string, tFeatureReplacement>& replacements,
                                                           const std::filesystem::path& dataFile);

// Writes the cleaned copy of one data file ("clean-" before its name, beside it).
class SimpleCSVSanitiser {
public:
    tSanitisedFile operator()(tSimpleSanitiserInput input) const;
};

} // namespace koPrep

// The sanitise driver: a cleaned copy of every data file and the rewritten metadata
// ("clean-" before the metadata file's name).
void sanitiseDataFiles(const std::filesystem::path& metadataSettingsFile, const std::filesystem::path& featureStatsFile,
                       const std::filesystem::path& metadataFile, const std::vector<std::filesystem::path>& dataFiles,
                       int nominalStrategy, int numericalStrategy);
