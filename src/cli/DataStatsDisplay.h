#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "core/JsonFwd.h"

namespace koTerminal {

// Draws every feature of a feature-statistics file on standard output as a plain-text chart
// (no colours): vertical bars of value counts for a nominal feature, a dotted quantile profile
// for a numerical one, each followed by its summary lines.
void drawDataStats(const std::filesystem::path& file);

// Draws one numerical feature object of a feature-statistics file, heading included. `file`
// names the document in the message about a missing or mistyped member.
void drawNumericalFeature(const rapidjson::Value& feature, const std::string& file = "feature statistics");

// The level a bar for `value` reaches in a chart whose rows run from 11 down to the axis 0:
// offset + 1 at `min`, 10 at `max`. A bar of level L fills the rows below L. A value outside
// [min, max] or an offset outside 1 to 8 ends the program. When min equals max no level can be
// computed; the bar then fills every row (kLevelAboveEveryRow).
std::uint64_t toBarLevel(std::int64_t offset, float min, float max, float value);

// A level above every row number, whose row (level - 1) is no row either.
inline constexpr std::uint64_t kLevelAboveEveryRow = std::numeric_limits<std::uint64_t>::max();

// The number in five characters for the label column: its integer part below 1000, then
// thousands "K", millions "M" and billions "B"; "xxxx" from 10^12 on; padded on the left.
std::string toShortNumber(float x);

} // namespace koTerminal
