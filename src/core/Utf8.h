#pragma once

#include <cstddef>
#include <string_view>

namespace koML {

// The length of the well-formed UTF-8 sequence that starts at `at` (1 to 4 bytes: no overlong
// forms, no surrogates, nothing above U+10FFFF), or 0 when the bytes there form none.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

// True when the whole text is well-formed UTF-8. JSON files hold UTF-8 only, so texts that
// become JSON strings (header names, nominal values) are checked with it.
bool isValidUtf8(std::string_view text);

} // namespace koML
