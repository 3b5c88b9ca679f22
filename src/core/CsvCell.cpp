#include "core/CsvCell.h"

#include "core/Terminal.h"

namespace koML {

void appendCsvCell(std::string& line, std::string_view text) {
    if (text.find_first_of(",\"\n\r") == std::string_view::npos) {
        line.append(text);
        return;
    }
    line.push_back('"');
    for (char c : text) {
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

void refuseLoneCarriageReturns(std::string_view headerLine, bool endsAtLineFeed, const std::filesystem::path& file) {
    if (endsAtLineFeed) return;
    const std::size_t carriageReturn = headerLine.find('\r');
    if (carriageReturn == std::string_view::npos || carriageReturn + 1 == headerLine.size()) return;
    koTerminal::exitProgram(koTerminal::escapeControl(file.string()) +
                            ": its lines end with a lone carriage return (\\r), which is no line end here; save it "
                            "with line feed (\\n) or carriage return and line feed (\\r\\n) line ends.");
}

bool holdsOnlyEmptyCells(std::string_view rest) {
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
