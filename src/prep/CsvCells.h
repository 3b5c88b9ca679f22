#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace koPrep {

// Splits one line of a data file at every comma (no quoting: a line with c commas has
// c + 1 cells) and removes every carriage return and double quote from each cell; nothing
// is trimmed. The cells replace the contents of `cells`. Returns true when a removal
// changed a cell.
bool splitCleanCells(std::string_view line, std::vector<std::string>& cells);

// Opens a data file for reading; ends the program with "Could not open file: " + path (for a
// folder, with the message of koML::refuseFolder).
std::ifstream openDataFile(const std::filesystem::path& path);

// Reads line 1 of a data file (up to '\n') as every preparation reader takes it: without a UTF-8
// byte-order mark, and refused when its line ends are lone carriage returns
// (koML::refuseLoneCarriageReturns) or it is not UTF-8 (refuseInvalidUtf8).
std::string readFirstLine(std::istream& file, const std::filesystem::path& path);

// Header names and nominal values become JSON strings, which hold UTF-8 only: a line that is not
// well-formed UTF-8 ends the program with
//   "Line " + number + " of file " + path + " is not UTF-8 text: " + line (bytes escaped)
void refuseInvalidUtf8(std::string_view line, std::uint64_t lineNumber, const std::filesystem::path& path);

// The cell counts of the data rows of one file (the non-empty lines after its header).
struct tRowShape {
    std::size_t headerCells = 0;
    std::uint64_t rows = 0;         // data rows read
    std::uint64_t matchingRows = 0; // rows with as many cells as the header

    void count(std::size_t cells) {
        ++rows;
        if (cells == headerCells) ++matchingRows;
    }
};

// Every comma splits a cell, also inside double quotes, so a quoted header cell holding a comma
// shifts every column by one. A file with data rows of which none has the header's cell count
// ends the program with
//   "The rows of file " + path + " do not match its header: the header has " + H + " cells, and
//   none of the " + R + " rows read has " + H + " (every comma splits a cell, also inside
//   double quotes)."
void refuseMismatchedRows(const tRowShape& shape, const std::filesystem::path& path);

// The number test of data preparation: the whole text reads as one finite number by the C
// library's strtod (leading white space allowed, trailing not). Infinite and NaN results
// are no numbers, whatever their sign, so no statistic or bound derived from numbers can
// be infinite.
std::optional<double> parseFiniteNumber(std::string_view text);
inline bool isFiniteNumber(std::string_view text) { return parseFiniteNumber(text).has_value(); }

// Text that reads back to exactly `value` in single or double precision.
std::string exactFloatText(float value);
std::string exactDoubleText(double value);
// printf "%f" of a double: six decimals, fixed notation.
std::string fixedText(double value);

} // namespace koPrep
