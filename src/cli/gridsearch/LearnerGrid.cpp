#include "cli/gridsearch/LearnerGrid.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>
#include <optional>
#include <string_view>

#include "core/Json.h"
#include "core/JsonFile.h"
#include "core/Numbers.h"
#include "core/Terminal.h"
#include "core/UnreadMembers.h"

namespace koML {

namespace {

// The nine lists, outermost first, and how their values are read.
enum class tAxisKind { text, integer, proportion, featureProportion };
struct tAxis {
    const char* key;
    tAxisKind kind;
};
constexpr std::array<tAxis, LearnerGrid::axisCount> gridAxes{{
    {"reduction-strategy", tAxisKind::text},
    {"forest-type", tAxisKind::text},
    {"number-of-trees", tAxisKind::integer},
    {"sampling-proportion", tAxisKind::proportion},
    {"oob-proportion", tAxisKind::proportion},
    {"tree-type", tAxisKind::text},
    {"max-depth", tAxisKind::integer},
    {"desired-leaf-size", tAxisKind::integer},
    {"feature-proportion", tAxisKind::featureProportion},
}};
enum tAxisIndex : std::size_t {
    reductionAxis, forestTypeAxis, treesAxis, samplingAxis, oobAxis, treeTypeAxis, depthAxis, leafAxis, featureAxis
};

// The grid file's one description, for naming the members no reader reads: "mode" and the lists.
rapidjson::Document gridDescription() {
    rapidjson::Document description(rapidjson::kObjectType);
    auto& allocator = description.GetAllocator();
    rapidjson::Value properties(rapidjson::kObjectType);
    properties.AddMember("mode", rapidjson::Value(rapidjson::kObjectType), allocator);
    for (const tAxis& axis : gridAxes)
        properties.AddMember(rapidjson::StringRef(axis.key), rapidjson::Value(rapidjson::kObjectType), allocator);
    description.AddMember("properties", properties, allocator);
    return description;
}

// The proportion in hundredths, computed in single precision as the learners read it back:
// 0.5 stays 0.5, 0.3 becomes the float just below 0.3, 0.001 becomes 0.
double hundredths(double value, const std::string& file, const std::string& name) {
    const auto beyondRange = [&] {
        json::valueError(file, name, figureText(value), "it lies beyond the single-precision range");
    };
    if (!withinFloatRange(value)) beyondRange();
    const float scaled = static_cast<float>(value) * 100.0f;
    const float result = std::round(scaled) * 0.01f;
    if (!std::isfinite(result)) beyondRange();
    return static_cast<double>(result);
}

// Whether the element is a double of whole value at or beyond 2^63 in magnitude: an integer
// written with more digits than 64 bits hold ("18446744073709551616", "-9223372036854775809").
bool isWholeBeyond64Bits(const rapidjson::Value& element) {
    if (!element.IsDouble()) return false;
    const double value = element.GetDouble();
    return std::isfinite(value) && std::trunc(value) == value && std::fabs(value) >= 0x1p63;
}

// The shortest text in scientific form that reads back as the double. Its digits stop where the
// double's do, so it never shows the integer written ("-9223372036854775809") as another integer.
std::string shortestText(double value) {
    char buffer[32];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific);
    return std::string(buffer, written.ptr);
}

LearnerGrid::tValue readValue(const rapidjson::Value& element, tAxisKind kind, const std::string& file,
                              const std::string& name) {
    switch (kind) {
    case tAxisKind::text:
        return json::asString(element, name, file);
    case tAxisKind::integer: {
        const auto beyondRange = [&](const std::string& value) {
            json::valueError(file, name, value, "it lies beyond the 32-bit integer range");
        };
        // An unsigned integer above the signed 64-bit range is an integer all the same, and so is
        // one written beyond 64 bits, which is read as a double of whole value.
        if (element.IsUint64() && !element.IsInt64()) beyondRange(std::to_string(element.GetUint64()));
        if (isWholeBeyond64Bits(element)) beyondRange(shortestText(element.GetDouble()));
        const std::int64_t value = json::asInt64(element, name, file);
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
            beyondRange(std::to_string(value));
        return static_cast<std::int32_t>(value);
    }
    case tAxisKind::proportion:
        return hundredths(json::asNumber(element, name, file), file, name);
    case tAxisKind::featureProportion:
        if (!element.IsString()) return hundredths(json::asNumber(element, name, file), file, name);
        if (element == "all") return 1.0;
        if (element == "1/3") return 0.33;
        return json::asString(element, name, file);
    }
    return {};
}

// A value of the grid as a user reads it: a string in double quotes, an integer, a proportion as
// the hundredths it was rounded to (0.3, not the 0.30000001192092896 of its single-precision image).
std::string valueText(const LearnerGrid::tValue& value) {
    if (const std::string* text = std::get_if<std::string>(&value)) return "\"" + koTerminal::escapeControl(*text) + "\"";
    if (const std::int32_t* integer = std::get_if<std::int32_t>(&value)) return std::to_string(*integer);
    char buffer[32];
    const double shown = std::round(std::get<double>(value) * 100) / 100;
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof(buffer), shown);
    return std::string(buffer, written.ptr);
}

// The list of a grid file that sets the place of a learner settings document (a JSON pointer such
// as "/grower-settings/tree-settings/type"), or nothing.
std::optional<std::size_t> axisAt(std::string_view place) {
    const std::size_t cut = place.rfind('/');
    if (cut == std::string_view::npos) return std::nullopt;
    const std::string_view name = place.substr(cut + 1);
    if (place == "/grower-settings/forest-settings/type") return forestTypeAxis;
    if (place == "/grower-settings/tree-settings/type") return treeTypeAxis;
    for (std::size_t a = 0; a < gridAxes.size(); ++a)
        if (name == gridAxes[a].key && name != "type") return a;
    return std::nullopt;
}

// "the list "a" is empty", "the lists "a" and "b" are missing", ...
std::string listClause(const std::vector<std::string>& names, const char* state) {
    std::string text = names.size() == 1 ? "the list " : "the lists ";
    for (std::size_t n = 0; n < names.size(); ++n)
        text += (n == 0 ? "" : n + 1 == names.size() ? " and " : ", ") + names[n];
    return text + (names.size() == 1 ? " is " : " are ") + state;
}

rapidjson::Value toJson(const LearnerGrid::tValue& value, rapidjson::Document::AllocatorType& allocator) {
    if (const std::string* text = std::get_if<std::string>(&value)) return rapidjson::Value(*text, allocator);
    if (const std::int32_t* integer = std::get_if<std::int32_t>(&value)) return rapidjson::Value(*integer);
    return rapidjson::Value(std::get<double>(value));
}

} // namespace

LearnerGrid::LearnerGrid(const rapidjson::Value& grid, const std::string& file) : file(file) {
    nameUnreadMembers(file, unreadMembers(grid, gridDescription()));
    // A mode no learner knows is not refused here: the first point's experiment (or, with no
    // point, the end of the search) reports it.
    learningMode = json::stringMember(grid, "mode", file);
    for (std::size_t a = 0; a < axisCount; ++a) {
        const rapidjson::Value* list = json::findMember(grid, gridAxes[a].key);
        if (list == nullptr) continue; // a missing list spans no value
        listed[a] = true;
        const rapidjson::Value& values = json::asArray(*list, gridAxes[a].key, file);
        for (rapidjson::SizeType i = 0; i < values.Size(); ++i) {
            const std::string name = std::string(gridAxes[a].key) + "[" + std::to_string(i) + "]";
            axes[a].push_back(readValue(values[i], gridAxes[a].kind, file, name));
        }
    }
}

std::uint64_t LearnerGrid::size() const {
    std::uint64_t total = 1;
    for (const std::vector<tValue>& axis : axes) {
        if (axis.empty()) return 0;
        if (total > std::numeric_limits<std::uint64_t>::max() / axis.size()) {
            koTerminal::exitProgram(std::string("The grid search settings span too many points."));
        }
        total *= axis.size();
    }
    return total;
}

std::array<std::size_t, LearnerGrid::axisCount> LearnerGrid::indexes(std::uint64_t k) const {
    // Point k as a mixed-radix number: the last list is the fastest digit.
    std::array<std::size_t, axisCount> index{};
    std::uint64_t rest = k - 1;
    for (std::size_t a = axisCount; a-- > 0;) {
        index[a] = static_cast<std::size_t>(rest % axes[a].size());
        rest /= axes[a].size();
    }
    return index;
}

rapidjson::Document LearnerGrid::settings(std::uint64_t k) const {
    const std::array<std::size_t, axisCount> index = indexes(k);
    auto value = [&](std::size_t a, rapidjson::Document::AllocatorType& allocator) {
        return toJson(axes[a][index[a]], allocator);
    };
    rapidjson::Document document(rapidjson::kObjectType);
    auto& allocator = document.GetAllocator();
    rapidjson::Value forest(rapidjson::kObjectType);
    forest.AddMember("type", value(forestTypeAxis, allocator), allocator);
    forest.AddMember("number-of-trees", value(treesAxis, allocator), allocator);
    forest.AddMember("sampling-proportion", value(samplingAxis, allocator), allocator);
    forest.AddMember("oob-proportion", value(oobAxis, allocator), allocator);
    rapidjson::Value tree(rapidjson::kObjectType);
    tree.AddMember("type", value(treeTypeAxis, allocator), allocator);
    tree.AddMember("max-depth", value(depthAxis, allocator), allocator);
    tree.AddMember("desired-leaf-size", value(leafAxis, allocator), allocator);
    tree.AddMember("feature-proportion", value(featureAxis, allocator), allocator);
    rapidjson::Value grower(rapidjson::kObjectType);
    grower.AddMember("forest-settings", forest, allocator);
    grower.AddMember("tree-settings", tree, allocator);
    document.AddMember("mode", rapidjson::Value(learningMode, allocator), allocator);
    document.AddMember("reduction-strategy", value(reductionAxis, allocator), allocator);
    document.AddMember("grower-settings", grower, allocator);
    return document;
}

std::string LearnerGrid::pointText(std::uint64_t k) const {
    const std::array<std::size_t, axisCount> index = indexes(k);
    std::string text;
    for (std::size_t a = 0; a < axisCount; ++a) {
        if (a > 0) text += ", ";
        text += "\"" + std::string(gridAxes[a].key) + "\": " + valueText(axes[a][index[a]]);
    }
    return text;
}

void LearnerGrid::refuseSchemaBreakingPoints() const {
    std::optional<JsonSchema> schema;
    if (!koTerminal::runTrial([&] { schema.emplace("settings-schema.json", "/definitions/learner-settings"); }))
        return;
    for (std::uint64_t k = 1; k <= size(); ++k) {
        const rapidjson::Document learner = settings(k);
        const std::optional<std::string> place = schema->refusedPlace(learner);
        if (!place) continue;
        const std::array<std::size_t, axisCount> index = indexes(k);
        const std::optional<std::size_t> axis = axisAt(*place);
        const std::string member = axis ? gridAxes[*axis].key : *place == "/mode" ? "mode" : "learner-settings" + *place;
        const std::string value = axis ? valueText(axes[*axis][index[*axis]])
                                       : *place == "/mode" ? valueText(learningMode) : "a value";
        const std::string at = "grid point " + std::to_string(k) + " (batch" + std::to_string(k) + ")";
        koTerminal::exitProgram(koTerminal::escapeControl(file) + ": " + at + " sets \"" +
                                koTerminal::escapeControl(member) + "\" to " + value + ", which " + schema->fileName() +
                                " refuses; the point is " + pointText(k) + ".");
    }
}

void LearnerGrid::explainNoPoint() const {
    std::vector<std::string> empty, missing;
    for (std::size_t a = 0; a < axisCount; ++a) {
        if (!axes[a].empty()) continue;
        (listed[a] ? empty : missing).push_back(std::string("\"") + gridAxes[a].key + "\"");
    }
    std::vector<std::string> clauses;
    if (!empty.empty()) clauses.push_back(listClause(empty, "empty"));
    if (!missing.empty()) clauses.push_back(listClause(missing, "missing"));
    std::string text;
    for (std::size_t c = 0; c < clauses.size(); ++c) text += (c > 0 ? " and " : "") + clauses[c];
    std::cout << koTerminal::escapeControl(file) << ": " << text << ", so the grid has no point." << std::endl;
}

} // namespace koML
