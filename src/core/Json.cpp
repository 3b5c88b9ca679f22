/*
 * Reads JSON members with checks and ends the program with a message on any failure. Every typed
 * accessor passes a member that is absent as a shared null value, so the kind check alone rejects
 * both cases and gives the same text. The message pieces are built from the file and member names
 * with control characters escaped. An explicit stack walks or writes values of any nesting depth,
 * so deep documents cannot overflow the call stack.
 */
#include "core/Json.h"

#include "core/Terminal.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace koML {

namespace detail {
// Reached through RAPIDJSON_ASSERT. exitProgram ends the program, so RapidJSON never goes on after
// a failed check.
void jsonAssertionFailed(const char* expression, const char* file, int line) {
    koTerminal::exitProgram(std::string("Internal JSON error: ") + expression + " (" + file + ":" +
                            std::to_string(line) + ")");
}
} // namespace detail

namespace json {

namespace {
// For file "a.json" and name "x" this gives `a.json: member "x" `. The caller appends the problem.
std::string memberText(const std::string& file, std::string_view name) {
    return koTerminal::escapeControl(file) + ": member \"" + koTerminal::escapeControl(name) + "\" ";
}
std::string valueText(const std::string& file, std::string_view name, std::string_view value, std::string_view why) {
    return memberText(file, name) + "is " + std::string(value) + ": " + std::string(why) + ".";
}
} // namespace

void memberError(const std::string& file, std::string_view name, std::string_view kind) {
    // An empty kind comes only from member(), which needs presence alone. For kind "a string" the
    // text is "is missing or not a string.".
    const std::string problem = kind.empty() ? "is missing." : "is missing or not " + std::string(kind) + ".";
    koTerminal::exitProgram(memberText(file, name) + problem);
}

void valueError(const std::string& file, std::string_view name, std::string_view value, std::string_view why) {
    koTerminal::exitProgram(valueText(file, name, value, why));
}

void valueRefusal(const std::string& file, std::string_view name, std::string_view value, std::string_view why) {
    koTerminal::refuse(valueText(file, name, value, why));
}

const Value* findMember(const Value& object, std::string_view name) {
    if (!object.IsObject()) return nullptr;
    // StringRef with an explicit length points at the bytes of `name` without copying them. So
    // `name` need not end in NUL and must outlive only this lookup.
    const Value key(rapidjson::StringRef(name.data(), static_cast<rapidjson::SizeType>(name.size())));
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

namespace {
// The member, or a null value when it is absent: a null value fails every kind check below, so an
// absent member and one of the wrong kind give the same message.
const Value& memberOrNull(const Value& object, std::string_view name) {
    // One null value, built once and shared by every call. A reference to it never dangles.
    static const Value null;
    const Value* value = findMember(object, name);
    return value != nullptr ? *value : null;
}
template <class Check>
const Value& checkedValue(const Value& value, std::string_view what, const std::string& file,
                          std::string_view kind, Check check) {
    // memberError does not return, so the value is handed back only when it passed the check.
    if (!check(value)) memberError(file, what, kind);
    return value;
}
} // namespace

const Value& member(const Value& object, std::string_view name, const std::string& file) {
    const Value* value = findMember(object, name);
    if (value == nullptr) memberError(file, name, "");
    return *value;
}
const Value& objectMember(const Value& object, std::string_view name, const std::string& file) {
    return asObject(memberOrNull(object, name), name, file);
}
const Value& arrayMember(const Value& object, std::string_view name, const std::string& file) {
    return asArray(memberOrNull(object, name), name, file);
}
std::string stringMember(const Value& object, std::string_view name, const std::string& file) {
    return asString(memberOrNull(object, name), name, file);
}
bool boolMember(const Value& object, std::string_view name, const std::string& file) {
    return asBool(memberOrNull(object, name), name, file);
}
double numberMember(const Value& object, std::string_view name, const std::string& file) {
    return asNumber(memberOrNull(object, name), name, file);
}
std::int64_t int64Member(const Value& object, std::string_view name, const std::string& file) {
    return asInt64(memberOrNull(object, name), name, file);
}
std::uint64_t uint64Member(const Value& object, std::string_view name, const std::string& file) {
    return asUint64(memberOrNull(object, name), name, file);
}

const Value& asObject(const Value& value, std::string_view what, const std::string& file) {
    return checkedValue(value, what, file, "an object", [](const Value& v) { return v.IsObject(); });
}
const Value& asArray(const Value& value, std::string_view what, const std::string& file) {
    return checkedValue(value, what, file, "an array", [](const Value& v) { return v.IsArray(); });
}
std::string asString(const Value& value, std::string_view what, const std::string& file) {
    const Value& v = checkedValue(value, what, file, "a string", [](const Value& x) { return x.IsString(); });
    // Copying with the stored length keeps any NUL inside the string, which asPath then finds.
    return std::string(v.GetString(), v.GetStringLength());
}
std::string pathMember(const Value& object, std::string_view name, const std::string& file) {
    return asPath(memberOrNull(object, name), name, file);
}
std::string asPath(const Value& value, std::string_view what, const std::string& file) {
    std::string path = asString(value, what, file);
    if (path.find('\0') != std::string::npos)
        valueError(file, what, "\"" + koTerminal::escapeControl(path) + "\"", "a path cannot hold a NUL character");
    return path;
}
bool asBool(const Value& value, std::string_view what, const std::string& file) {
    return checkedValue(value, what, file, "a boolean", [](const Value& v) { return v.IsBool(); }).GetBool();
}
double asNumber(const Value& value, std::string_view what, const std::string& file) {
    // IsNumber also accepts integers, and GetDouble converts them. A 64-bit integer above 2^53 may
    // lose its low digits.
    return checkedValue(value, what, file, "a number", [](const Value& v) { return v.IsNumber(); }).GetDouble();
}
std::int64_t asInt64(const Value& value, std::string_view what, const std::string& file) {
    // A number such as 1.5, or 9223372036854775808 (which fits only uint64), fails IsInt64 and is
    // reported as "an integer".
    return checkedValue(value, what, file, "an integer", [](const Value& v) { return v.IsInt64(); }).GetInt64();
}
std::uint64_t asUint64(const Value& value, std::string_view what, const std::string& file) {
    return checkedValue(value, what, file, "an unsigned integer", [](const Value& v) { return v.IsUint64(); })
        .GetUint64();
}

std::size_t nestingDepth(const Value& value) {
    std::size_t deepest = 0;
    // Each entry holds a value and the number of containers around it. The root has none.
    std::vector<std::pair<const Value*, std::size_t>> stack{{&value, 0}};
    while (!stack.empty()) {
        const auto [current, depth] = stack.back();
        stack.pop_back();
        if (current->IsArray()) {
            // A container one level deeper than its surroundings raises the depth. For [[1],2] the
            // outer array gives 1 and the inner one gives 2, so the result is 2.
            deepest = std::max(deepest, depth + 1);
            for (const Value& element : current->GetArray()) stack.emplace_back(&element, depth + 1);
        } else if (current->IsObject()) {
            deepest = std::max(deepest, depth + 1);
            for (const auto& member : current->GetObject()) stack.emplace_back(&member.value, depth + 1);
        }
    }
    return deepest;
}

std::string toJsonString(const Value& value, bool pretty) {
    rapidjson::StringBuffer buffer;
    bool ok;
    // Both writers fill the same buffer. Each exists only in its branch, so the buffer is complete
    // once the branch ends.
    if (pretty) {
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        writer.SetIndent(' ', 4);
        ok = acceptIteratively(value, writer);
    } else {
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        ok = acceptIteratively(value, writer);
    }
    // The writer refuses a non-finite double, and acceptIteratively passes that false on.
    if (!ok) koTerminal::exitProgram("Could not write a NaN or infinite number as JSON.");
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace json
} // namespace koML
