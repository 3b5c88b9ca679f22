#pragma once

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

// Opens a data file for reading; ends the program with "Could not open file: " + path.
std::ifstream openDataFile(const std::filesystem::path& path);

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
