/*
 * Parses a feature-proportion name by exact lookup in a fixed table of name and text pairs, and
 * turns a name into a share of the feature count. Parsing and computing are independent of each
 * other, so a caller can parse once and then ask for the share at any feature count.
 */
#include "core/FeatureProportion.h"

#include <cmath>

namespace koML {

namespace {

struct tNamedProportion {
    tProportionName name;
    std::string_view text;
};
// Matching compares whole texts and is case-sensitive, so "Sqrt" or "sqrt " parses to nothing.
constexpr tNamedProportion proportionNames[] = {{tProportionName::sqrt, "sqrt"},
                                                {tProportionName::log, "log"},
                                                {tProportionName::log2, "log2"},
                                                {tProportionName::golden, "golden"}};

} // namespace

std::optional<tProportionName> parseProportionName(std::string_view text) {
    for (const tNamedProportion& named : proportionNames)
        if (named.text == text) return named.name;
    return std::nullopt;
}

float proportionOf(tProportionName name, std::uint64_t featureCount) {
    const double f = static_cast<double>(featureCount);
    const float divisor = static_cast<float>(featureCount);
    switch (name) {
    // For F = 16 this is 4 / 16 = 0.25, which is the same share that log2 gives.
    case tProportionName::sqrt: return static_cast<float>(std::sqrt(f)) / divisor;
    case tProportionName::log: return static_cast<float>(std::log(f)) / divisor;
    case tProportionName::log2: return static_cast<float>(std::log2(f)) / divisor;
    // Golden leaves the switch and takes the fixed constant below, as would any value that no case
    // names.
    case tProportionName::golden: break;
    }
    return 0.618034f;
}

} // namespace koML
