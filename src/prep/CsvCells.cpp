#include "prep/CsvCells.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/CsvCell.h"
#include "core/FileReading.h"
#include "core/Terminal.h"
#include "core/Utf8.h"

namespace koPrep {

std::ifstream openDataFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        koTerminal::exitProgram("Could not open file: " + koTerminal::escapeControl(path.string()));
    koML::refuseFolder(path);
    return file;
}

bool readLine(std::istream& file, std::string& line, const std::filesystem::path& path) {
    // getline takes any exception for a failed read: it sets badbit and ends the line, unless badbit
    // is in the exception mask, where it passes the exception on. So the mask holds it while the
    // line is read, and a line that the memory cannot hold is told from the end of the lines; a
    // failed read of the file still ends them.
    file.exceptions(std::ios::badbit);
    try {
        koML::whileReading(path, [&] { std::getline(file, line); });
    } catch (const std::ios_base::failure&) {
    }
    file.exceptions(std::ios::goodbit);
    return !file.fail();
}

std::string readFirstLine(std::istream& file, const std::filesystem::path& path) {
    std::string line;
    readLine(file, line, path);
    // getline meets the end of the file only when no '\n' ended the line.
    const bool endsAtLineFeed = !file.eof();
    koML::eraseByteOrderMark(line);
    koML::refuseLoneCarriageReturns(line, endsAtLineFeed, path);
    refuseInvalidUtf8(line, 1, path);
    return line;
}

std::vector<std::string> readFirstLineCells(std::istream& file, const std::filesystem::path& path) {
    std::vector<std::string> cells;
    koML::splitCleanCells(readFirstLine(file, path), cells);
    return cells;
}

std::vector<std::string> readHeader(std::istream& file, const std::filesystem::path& path) {
    return koML::headerNames(readFirstLine(file, path), path);
}

bool endsInsideQuotes(std::string_view line, bool beginsInside) {
    bool inside = beginsInside;
    bool atCellStart = !beginsInside;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inside) {
            if (c != '"')
                continue;
            if (i + 1 < line.size() && line[i + 1] == '"')
                ++i; // a doubled quote inside a quoted cell
            else
                inside = false;
        } else if (c == '"' && atCellStart) {
            inside = true;
            atCellStart = false;
        } else {
            atCellStart = c == ',';
        }
    }
    return inside;
}

void refuseInvalidUtf8(std::string_view line, std::uint64_t lineNumber, const std::filesystem::path& path) {
    if (koML::isValidUtf8(line))
        return;
    koTerminal::exitProgram("Line " + std::to_string(lineNumber) + " of file " + koTerminal::escapeControl(path.string()) +
                            " is not UTF-8 text: " + koTerminal::escapeControl(line));
}

void refuseTooManyCells(const std::vector<std::string>& cells, std::size_t headerCells, std::uint64_t lineNumber,
                        const std::filesystem::path& path) {
    for (std::size_t i = headerCells; i < cells.size(); ++i)
        if (!cells[i].empty())
            koML::tooManyCells(lineNumber, path, headerCells, cells.size());
}

std::optional<double> parseNumber(std::string_view text) {
    // strtod needs a terminating NUL; a NUL inside the text ends the reading early and
    // so fails the whole-text rule below.
    std::string copy(text);
    const char* begin = copy.c_str();
    char* end = nullptr;
    double value = std::strtod(begin, &end);
    // The comparison is false for NaN.
    if (end == begin || end != begin + copy.size() || !(value <= std::numeric_limits<double>::max()))
        return std::nullopt;
    return value;
}

namespace {
std::string format(const char* pattern, double value) {
    char text[512];
    int length = std::snprintf(text, sizeof text, pattern, value);
    if (length >= 0 && static_cast<std::size_t>(length) < sizeof text)
        return std::string(text, static_cast<std::size_t>(length));
    std::string large(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(large.data(), large.size(), pattern, value);
    large.resize(static_cast<std::size_t>(length));
    return large;
}
} // namespace

std::string exactFloatText(float value) { return format("%.9g", static_cast<double>(value)); }
std::string exactDoubleText(double value) { return format("%.17g", value); }
std::string fixedText(double value) { return format("%f", value); }

} // namespace koPrep
