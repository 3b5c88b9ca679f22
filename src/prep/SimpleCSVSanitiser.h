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

// The cleaned copy of one data file and the rows of the file left out of it. A row is a line, or
// the lines that a quoted line break splits it into (see endsInsideQuotes).
struct tSanitisedFile {
    std::filesystem::path path;
    std::uint64_t rows = 0;        // the file's rows, blank lines not counted
    std::uint64_t writtenRows = 0; // lines written to the copy
    std::uint64_t removedRows = 0; // a missing value in a column whose strategy is "remove"
    std::uint64_t shortRows = 0;   // too few cells for every attribute
    std::uint64_t splitRows = 0;   // split by a quoted line break, a line of it left out
};

// Why rows were left out, e.g. "2 with too few cells, 1 split by a quoted line break": the
// non-zero counts of `file`, in the order of its fields.
std::string leftOutReasons(const tSanitisedFile& file);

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
