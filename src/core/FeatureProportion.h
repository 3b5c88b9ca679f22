#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace koML {

// The named shares of the input features a tree grower searches at each node ("feature-proportion"
// in the grower settings): "sqrt", "log" and "log2" of the feature count F, over F, and "golden".
enum class tProportionName { sqrt, log, log2, golden };

// The name's value, or nothing for any other text.
std::optional<tProportionName> parseProportionName(std::string_view text);

// The named share of featureCount features: the root or logarithm of F in double, rounded to
// float, then divided by F in float; "golden" is 0.618034 whatever F is.
float proportionOf(tProportionName name, std::uint64_t featureCount);

} // namespace koML
