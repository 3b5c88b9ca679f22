#pragma once

// The only include point of RapidJSON in the project: RAPIDJSON_ASSERT and the other settings of
// core/JsonConfig.h are defined before any RapidJSON header. Never include <rapidjson/...> directly.
#include "core/JsonConfig.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/schema.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace koML {

// Checked reading of JSON members. Every member the program reads is checked for presence and
// kind first; a failure ends the program with
//   file + ": member \"" + name + "\" is missing or not " + kind + "."
// where kind is "an object", "an array", "a string", "a boolean", "a number", "an integer" or
// "an unsigned integer" (member() only requires presence: file + ": member \"" + name + "\" is missing.").
// `file` is the path of the document as the caller names it.
namespace json {

using Value = rapidjson::Value;

// The member, or nullptr when `object` is not an object or has no such member.
const Value* findMember(const Value& object, std::string_view name);

// The member, which must exist (any kind).
const Value& member(const Value& object, std::string_view name, const std::string& file);
const Value& objectMember(const Value& object, std::string_view name, const std::string& file);
const Value& arrayMember(const Value& object, std::string_view name, const std::string& file);
std::string stringMember(const Value& object, std::string_view name, const std::string& file);
bool boolMember(const Value& object, std::string_view name, const std::string& file);
double numberMember(const Value& object, std::string_view name, const std::string& file);
std::int64_t int64Member(const Value& object, std::string_view name, const std::string& file);
std::uint64_t uint64Member(const Value& object, std::string_view name, const std::string& file);

// The same checks for a value already at hand (an array element, a root); `what` names it in
// the message (for example "values[3]" or "root").
const Value& asObject(const Value& value, std::string_view what, const std::string& file);
const Value& asArray(const Value& value, std::string_view what, const std::string& file);
std::string asString(const Value& value, std::string_view what, const std::string& file);
bool asBool(const Value& value, std::string_view what, const std::string& file);
double asNumber(const Value& value, std::string_view what, const std::string& file);
std::int64_t asInt64(const Value& value, std::string_view what, const std::string& file);
std::uint64_t asUint64(const Value& value, std::string_view what, const std::string& file);

// A string member that names a file or folder. The system's calls read a path up to its first NUL
// character, so the file opened would not be the one the text names: a path that holds a NUL ends
// the program with
//   file + ": member \"" + name + "\" is \"" + text + "\": a path cannot hold a NUL character."
// (the text escaped, its NUL written "\x00"). Checked for presence and kind as stringMember is.
std::string pathMember(const Value& object, std::string_view name, const std::string& file);
std::string asPath(const Value& value, std::string_view what, const std::string& file);

// Ends the program with the message above (an empty kind: the presence message).
[[noreturn]] void memberError(const std::string& file, std::string_view name, std::string_view kind);

// Ends the program for a member that is present and of its kind but whose value cannot work:
//   file + ": member \"" + name + "\" is " + value + ": " + why + "."
[[noreturn]] void valueError(const std::string& file, std::string_view name, std::string_view value,
                             std::string_view why);
// The same message for settings that can never produce a sound run: through koTerminal::refuse,
// so that it ends the program also during a trial.
[[noreturn]] void valueRefusal(const std::string& file, std::string_view name, std::string_view value,
                               std::string_view why);

// How deep arrays and objects nest in the value: 0 for a scalar, 1 for a container of scalars.
// Walked with an explicit stack, in time linear in the value.
std::size_t nestingDepth(const Value& value);

// Emits the SAX events of `root` into `handler` like Value::Accept, but with an explicit stack
// instead of recursion, so any nesting depth is safe. Returns false as soon as the handler does
// (for example a writer refusing NaN or infinity).
template <class Handler>
bool acceptIteratively(const Value& root, Handler& handler);

// The value as JSON text (compact, or pretty with 4-space indentation). A NaN or infinite number
// ends the program ("Could not write a NaN or infinite number as JSON.").
std::string toJsonString(const Value& value, bool pretty = false);

} // namespace json

// ---------------------------------------------------------------------------------------------

template <class Handler>
bool json::acceptIteratively(const Value& root, Handler& handler) {
    struct tFrame {
        const Value* value;
        rapidjson::SizeType next; // next element or member to visit
    };
    auto scalar = [&handler](const Value& v) -> bool {
        switch (v.GetType()) {
        case rapidjson::kNullType: return handler.Null();
        case rapidjson::kFalseType: return handler.Bool(false);
        case rapidjson::kTrueType: return handler.Bool(true);
        case rapidjson::kStringType: return handler.String(v.GetString(), v.GetStringLength(), false);
        case rapidjson::kNumberType:
            if (v.IsInt()) return handler.Int(v.GetInt());
            if (v.IsUint()) return handler.Uint(v.GetUint());
            if (v.IsInt64()) return handler.Int64(v.GetInt64());
            if (v.IsUint64()) return handler.Uint64(v.GetUint64());
            return handler.Double(v.GetDouble());
        default: return false;
        }
    };
    std::vector<tFrame> stack;
    auto open = [&](const Value& v) -> bool {
        if (v.IsObject()) {
            stack.push_back({&v, 0});
            return handler.StartObject();
        }
        if (v.IsArray()) {
            stack.push_back({&v, 0});
            return handler.StartArray();
        }
        return scalar(v);
    };
    if (!open(root)) return false;
    while (!stack.empty()) {
        tFrame& top = stack.back();
        const Value& v = *top.value;
        if (v.IsObject()) {
            if (top.next == v.MemberCount()) {
                rapidjson::SizeType count = v.MemberCount();
                stack.pop_back();
                if (!handler.EndObject(count)) return false;
                continue;
            }
            const auto& m = *(v.MemberBegin() + top.next++);
            if (!handler.Key(m.name.GetString(), m.name.GetStringLength(), false)) return false;
            if (!open(m.value)) return false;
        } else {
            if (top.next == v.Size()) {
                rapidjson::SizeType count = v.Size();
                stack.pop_back();
                if (!handler.EndArray(count)) return false;
                continue;
            }
            const Value& element = v[top.next++];
            if (!open(element)) return false;
        }
    }
    return true;
}

} // namespace koML
