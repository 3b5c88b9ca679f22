/*
 * Quotes cells for the CSV files the program writes, and splits, cleans and checks the header and
 * data lines it reads. `splitCleanCells` gives the raw cells that `headerNames` checks for
 * repeated or unnamed columns. `refuseLoneCarriageReturns`, `holdsOnlyEmptyCells` and
 * `tooManyCells` serve the data readers' checks of line ends and cell counts. Every refusal ends
 * the program through `koTerminal::exitProgram`, with the file name's control characters escaped.
 */
#include "core/CsvCell.h"

#include "core/DataSet.h"
#include "core/Terminal.h"

#include <optional>
#include <set>

namespace koML {

void appendCsvCell(std::string& line, std::string_view text) {
    // Only a cell holding a comma, quote or line break is quoted, so "abc" is appended as it
    // stands.
    if (text.find_first_of(",\"\n\r") == std::string_view::npos) {
        line.append(text);
        return;
    }
    line.push_back('"');
    for (char c : text) {
        // Each inner quote is written twice, so a"b becomes "a""b".
        if (c == '"') line.push_back('"');
        line.push_back(c);
    }
    line.push_back('"');
}

std::string csvCell(std::string_view text) {
    std::string cell;
    appendCsvCell(cell, text);
    return cell;
}

bool splitCleanCells(std::string_view line, std::vector<std::string>& cells) {
    cells.clear();
    bool changed = false;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        // With no comma left, the substring runs to the end of the line. So "a,,b" gives a, an
        // empty cell and b, and an empty line gives one empty cell.
        const std::string_view raw =
            line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        std::string& cell = cells.emplace_back();
        cell.reserve(raw.size());
        for (char c : raw) {
            if (isCarriageReturnOrQuote(c)) changed = true;
            else cell.push_back(c);
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return changed;
}

namespace {

// The column numbers as a list: "3 and 4", "2, 5 and 9"; beyond ten, the first nine and how many
// more ("and 40 more").
std::string columnList(const std::vector<std::size_t>& numbers) {
    constexpr std::size_t listed = 9;
    // This is how many numbers come before " and ". For {2, 5, 9}, shown is 2, giving "2, 5 and
    // 9". For 12 numbers, shown is 9, ending "and 3 more". For exactly 10 numbers, shown is 9 and
    // the tenth number is written out. `headerNames` calls this only with two or more numbers, so
    // size - 1 never wraps.
    const std::size_t shown = numbers.size() > listed + 1 ? listed : numbers.size() - 1;
    std::string text;
    for (std::size_t i = 0; i < shown; ++i) text += (i > 0 ? ", " : "") + std::to_string(numbers[i]);
    text += " and ";
    text += shown + 1 == numbers.size() ? std::to_string(numbers.back()) : std::to_string(numbers.size() - shown) + " more";
    return text;
}

} // namespace

std::vector<std::string> headerNames(std::string_view line, const std::filesystem::path& file) {
    std::vector<std::string> names;
    splitCleanCells(line, names);
    std::vector<std::size_t> unnamed; // the numbers (from 1) of the columns without a name
    std::optional<std::size_t> repeat; // the index of the first column whose name an earlier one has
    std::set<std::string_view> seen;
    for (std::size_t c = 0; c < names.size(); ++c) {
        // Empty names never enter `seen`, so several unnamed columns count only as unnamed, never
        // as a repeat. `seen` holds views into `names`, which does not change during the loop.
        if (names[c].empty()) unnamed.push_back(c + 1);
        else if (!repeat && !seen.insert(names[c]).second) repeat = c;
    }
    // The repeat that comes first in the header is the one reported.
    if (unnamed.size() >= 2 && (!repeat || unnamed[1] - 1 < *repeat))
        koTerminal::exitProgram(koTerminal::escapeControl(file.string()) + ": the header has " +
                                std::to_string(unnamed.size()) + " columns without a name (columns " +
                                columnList(unnamed) +
                                "); every reader looks columns up by name, so only the first of them would ever be "
                                "used. Name them or remove them.");
    if (repeat)
        koTerminal::exitProgram(koTerminal::escapeControl(file.string()) + ": the header names the column \"" +
                                koTerminal::escapeControl(names[*repeat]) +
                                "\" twice; every reader looks columns up by name, so the second would never be "
                                "used. Rename one of them.");
    return names;
}

void refuseLoneCarriageReturns(std::string_view headerLine, bool endsAtLineFeed, const std::filesystem::path& file) {
    if (endsAtLineFeed) return;
    const std::size_t carriageReturn = headerLine.find('\r');
    // A carriage return only as the last character is accepted: that header is one line ended by
    // "\r" with nothing after it.
    if (carriageReturn == std::string_view::npos || carriageReturn + 1 == headerLine.size()) return;
    koTerminal::exitProgram(koTerminal::escapeControl(file.string()) +
                            ": its lines end with a lone carriage return (\\r), which is no line end here; save it "
                            "with line feed (\\n) or carriage return and line feed (\\r\\n) line ends.");
}

bool holdsOnlyEmptyCells(std::string_view rest) {
    // An empty rest (the line ends right after the last header cell's comma) counts as empty
    // cells.
    return rest.find_first_not_of(",\r\"") == std::string_view::npos;
}

void tooManyCells(std::uint64_t lineNumber, const std::filesystem::path& file, std::size_t headerCells,
                  std::size_t lineCells) {
    koTerminal::exitProgram("Too many cells in line " + std::to_string(lineNumber) + ": " +
                            koTerminal::escapeControl(file.string()) + "\nThe header has " +
                            std::to_string(headerCells) + " cells and the line " + std::to_string(lineCells) +
                            "; every comma starts a new cell, also a decimal comma or one inside double quotes.");
}

} // namespace koML
