#include "core/FeatureProportion.h"

#include <cmath>

namespace koML {

std::optional<tProportionName> parseProportionName(std::string_view text) {
    if (text == "sqrt") return tProportionName::sqrt;
    if (text == "log") return tProportionName::log;
    if (text == "log2") return tProportionName::log2;
    if (text == "golden") return tProportionName::golden;
    return std::nullopt;
}

float proportionOf(tProportionName name, std::uint64_t featureCount) {
    const double f = static_cast<double>(featureCount);
    const float divisor = static_cast<float>(featureCount);
    switch (name) {
    case tProportionName::sqrt: return static_cast<float>(std::sqrt(f)) / divisor;
    case tProportionName::log: return static_cast<float>(std::log(f)) / divisor;
    case tProportionName::log2: return static_cast<float>(std::log2(f)) / divisor;
    case tProportionName::golden: break;
    }
    return 0.618034f;
}

} // namespace koML
