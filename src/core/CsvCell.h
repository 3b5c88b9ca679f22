#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace koML {

// A cell of a CSV file the program writes: a cell holding a comma, a double quote or a line
// break ('\n' or '\r') is written in double quotes with every inner double quote doubled;
// every other cell is written exactly as it is.
std::string csvCell(std::string_view text);
void appendCsvCell(std::string& line, std::string_view text);

// Splits one line of a data file at every comma (no quoting: a line with c commas has c + 1
// cells) and removes every carriage return and double quote (isCarriageReturnOrQuote) from each
// cell; nothing is trimmed. The cells replace the contents of `cells`. Returns true when a removal
// changed a cell.
bool splitCleanCells(std::string_view line, std::vector<std::string>& cells);

// The header of a data file, the one reader of every command's headers: the cells of its line 1
// (without its '\n'), split and cleaned by splitCleanCells. Every reader finds a column by its
// name, so the second of two columns of one name would never be used: a header that names a
// column twice ends the program with
//   file + ": the header names the column \"" + name + "\" twice; every reader looks columns up by
//   name, so the second would never be used. Rename one of them."
// and one with two or more columns without a name (empty once cleaned, as trailing commas leave
// them) with
//   file + ": the header has " + count + " columns without a name (columns " + numbers + "); every
//   reader looks columns up by name, so only the first of them would ever be used. Name them or
//   remove them."
// where the numbers count from 1 and are listed as "3 and 4" or "2, 5 and 9" (beyond ten, the
// first nine and "and " + how many more + " more"). Whichever repeat comes first in the header is
// the one reported.
std::vector<std::string> headerNames(std::string_view line, const std::filesystem::path& file);

// The header line of a data file (without its '\n') ends the program with
//   file + ": its lines end with a lone carriage return (\r), which is no line end here; save it
//   with line feed (\n) or carriage return and line feed (\r\n) line ends."
// when no line feed ends it (`endsAtLineFeed` false: it runs to the end of the file) and a
// carriage return stands before its last character. A file whose lines end with a lone carriage
// return holds no line feed, so it is one long line whose header would swallow every row. A
// header ended by a line feed is never refused: a carriage return inside one of its cells is
// removed with the cell's double quotes.
void refuseLoneCarriageReturns(std::string_view headerLine, bool endsAtLineFeed, const std::filesystem::path& file);

// True when every cell of the text (the part of a line after the comma that ends the header's
// last cell) is empty once carriage returns and double quotes are left out: the trailing commas
// a spreadsheet writes after the last column, which hold no value.
bool holdsOnlyEmptyCells(std::string_view rest);

// A data line with more cells than the header, beyond trailing empty cells, ends the program with
//   "Too many cells in line " + line number + ": " + file
//   "The header has " + H + " cells and the line " + C + "; every comma starts a new cell, also a
//   decimal comma or one inside double quotes."
// Its values would otherwise stand one column off (a decimal comma) or be read in part.
[[noreturn]] void tooManyCells(std::uint64_t lineNumber, const std::filesystem::path& file, std::size_t headerCells,
                               std::size_t lineCells);

} // namespace koML
