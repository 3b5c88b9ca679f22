#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/Json.h"

namespace koML {

// The learner settings a grid-search settings file spans: one point per combination of one
// value from each of its nine lists, numbered from 1 with the last list ("feature-proportion")
// changing fastest. Every value is read and checked when the grid is made, so a grid that cannot
// run is refused before any point runs; only a "mode" that no learner knows is left to the search,
// which reports it where the first point runs (after its folder and learner-settings file are
// written), where the first finished point is read back, or, with no point, after "Grid search
// completed.".
class LearnerGrid {
public:
    LearnerGrid(const rapidjson::Value& grid, const std::string& file);

    const std::string& mode() const { return learningMode; }
    std::uint64_t size() const;
    // The learner settings document of point k (1 to size()).
    rapidjson::Document settings(std::uint64_t k) const;

    using tValue = std::variant<std::string, std::int32_t, double>;
    static constexpr std::size_t axisCount = 9;

private:
    std::string learningMode;
    std::array<std::vector<tValue>, axisCount> axes;
};

} // namespace koML
