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

    // Ends the program at the first point whose learner settings the settings schema refuses
    // ("settings-schema.json", its learner settings), naming the grid file, the point, the member
    // and the point's values:
    //   file + ": grid point " + k + " (batch" + k + ") sets \"" + member + "\" to " + value + ", which " +
    //   schema + " refuses; the point is " + values + "."
    // Nothing is judged when the schema cannot be loaded: the judgement of the data-set settings
    // files reports that.
    void refuseSchemaBreakingPoints() const;

    // Says, on a line of its own, which lists leave the grid without a point:
    //   file + ": the list \"tree-type\" is empty, so the grid has no point."
    // (a list that is missing is "missing"; several lists are named together).
    void explainNoPoint() const;

    using tValue = std::variant<std::string, std::int32_t, double>;
    static constexpr std::size_t axisCount = 9;

private:
    // The index into each list of point k.
    std::array<std::size_t, axisCount> indexes(std::uint64_t k) const;
    // The values of point k, as the grid file gives them: "\"reduction-strategy\": \"none\", ...".
    std::string pointText(std::uint64_t k) const;

    std::string file;
    std::string learningMode;
    std::array<std::vector<tValue>, axisCount> axes;
    std::array<bool, axisCount> listed{}; // whether the grid file has the list
};

} // namespace koML
