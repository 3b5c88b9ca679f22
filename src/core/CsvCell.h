#pragma once

#include <string>
#include <string_view>

namespace koML {

// A cell of a CSV file the program writes: a cell holding a comma, a double quote or a line
// break ('\n' or '\r') is written in double quotes with every inner double quote doubled;
// every other cell is written exactly as it is.
std::string csvCell(std::string_view text);
void appendCsvCell(std::string& line, std::string_view text);

} // namespace koML
