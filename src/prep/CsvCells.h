#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace koPrep {

// Opens a data file for reading; ends the program with "Could not open file: " + path (for a
// folder, with the message of koML::refuseFolder).
std::ifstream openDataFile(const std::filesystem::path& path);

// std::getline for the lines of a data file: a line that the memory cannot hold (in a file that
// never ends, such as a link to /dev/zero) ends the program as koML::outOfMemoryReading says.
bool readLine(std::istream& file, std::string& line, const std::filesystem::path& path);

// Reads line 1 of a data file (up to '\n') as every preparation reader takes it: without a UTF-8
// byte-order mark, and refused when its line ends are lone carriage returns
// (koML::refuseLoneCarriageReturns) or it is not UTF-8 (refuseInvalidUtf8).
std::string readFirstLine(std::istream& file, const std::filesystem::path& path);

// Line 1 of a data file, as readFirstLine takes it, split into cells by koML::splitCleanCells.
std::vector<std::string> readFirstLineCells(std::istream& file, const std::filesystem::path& path);

// The header of a data file: line 1, as readFirstLine takes it, read by koML::headerNames, which
// refuses a header that names a column twice or has two columns without a name.
std::vector<std::string> readHeader(std::istream& file, const std::filesystem::path& path);

// A line that holds nothing but its line end: empty, or a lone carriage return (the blank line of a
// file with "\r\n" line ends), so that both line ends give the same rows.
inline bool isBlankLine(std::string_view line) { return line.empty() || line == "\r"; }

// Whether a data line ends inside a double-quoted cell, so that the row it belongs to goes on in the
// next line (a quoted line break), given whether it begins inside one. A double quote opens a
// quoted cell only at the start of a cell; inside one, two double quotes stand for one and a
// single one closes it.
bool endsInsideQuotes(std::string_view line, bool beginsInside);

// Header names and nominal values become JSON strings, which hold UTF-8 only: a line that is not
// well-formed UTF-8 ends the program with
//   "Line " + number + " of file " + path + " is not UTF-8 text: " + line (bytes escaped)
void refuseInvalidUtf8(std::string_view line, std::uint64_t lineNumber, const std::filesystem::path& path);

// A data line with more cells than its file's header, of which one beyond the header's is not empty
// once cleaned (trailing commas leave empty ones), ends the program as koML::tooManyCells says:
// every comma splits a cell, so its values would stand a column off or be left out unseen.
void refuseTooManyCells(const std::vector<std::string>& cells, std::size_t headerCells, std::uint64_t lineNumber,
                        const std::filesystem::path& path);

// The number test of data preparation: the C library's strtod reads the whole text (leading
// white space allowed, trailing not) and its result is not above the largest finite double.
// So NaN ("nan") and plus infinity ("inf", "1e999") are no numbers, while minus infinity
// ("-inf", "-1e999") is one; whoever derives a bound or a statistic leaves it out.
std::optional<double> parseNumber(std::string_view text);
inline bool isNumber(std::string_view text) { return parseNumber(text).has_value(); }

// Text that reads back to exactly `value` in single or double precision.
std::string exactFloatText(float value);
std::string exactDoubleText(double value);
// printf "%f" of a double: six decimals, fixed notation.
std::string fixedText(double value);

} // namespace koPrep
