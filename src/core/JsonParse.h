#pragma once

#include "core/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace koML::json {

// The one way JSON text becomes a document in this program. RapidJSON's iterative reader checks
// the grammar (deep nesting cannot overflow the stack; no comments, trailing commas, NaN or
// infinity literals; nothing after the root value but white space) and hands every number over as
// its text, which is converted here to its correctly rounded value:
// - a number written without fraction and exponent is an integer when it fits in 64 bits (signed
//   when negative), else a double;
// - every other number is a double: "0e400" and "1e-400" are 0, "-0.0" is -0.0, a subnormal keeps
//   its bits, and one whose magnitude rounds beyond the largest double is refused as too big.
// The integer and floating kinds are those RapidJSON's own conversion gives, so readers that
// check kinds (an integer member, a number with a fraction) judge alike; the values are exact
// where the library's conversion misreads some (a zero significand with a large exponent).
// A NUL byte anywhere is refused (the reader would take it for the end of the text and ignore what
// follows), and so is a string holding a lone surrogate, low ("\uDC00") as well as high.
// An object that names a member twice is refused too: readers of JSON differ on which of the two
// they take, so a file that holds one would mean one thing here and another elsewhere. Names are
// compared as decoded ("a" and "\u0061" are one name).
// On failure the document is null and the result holds RapidJSON's error code and offset, or, for
// a member named twice, kParseErrorTermination and the name.
struct tParseResult : rapidjson::ParseResult {
    using rapidjson::ParseResult::ParseResult;
    tParseResult(const rapidjson::ParseResult& result) : rapidjson::ParseResult(result) {}
    // The name of the member that an object names twice, when that is the refusal.
    std::optional<std::string> repeatedMember;
};
tParseResult parse(std::string_view text, rapidjson::Document& document);

} // namespace koML::json
