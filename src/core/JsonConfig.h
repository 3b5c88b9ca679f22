#pragma once

// Project-wide RapidJSON configuration. Every RapidJSON include goes through core/JsonFwd.h or
// core/Json.h, which include this file first, so these settings hold in every translation unit.

namespace koML::detail {
// Ends the program with a message naming the failed internal JSON check (never returns).
[[noreturn]] void jsonAssertionFailed(const char* expression, const char* file, int line);
} // namespace koML::detail

// A failed RapidJSON assertion (for example reading a member as the wrong kind) ends the
// program with a message instead of aborting or reading out of range.
#define RAPIDJSON_ASSERT(x) \
    ((x) ? static_cast<void>(0) : ::koML::detail::jsonAssertionFailed(#x, __FILE__, __LINE__))
#define RAPIDJSON_HAS_STDSTRING 1
// Deep nesting must never overflow the stack: every parse is iterative unless told otherwise.
#define RAPIDJSON_PARSE_DEFAULT_FLAGS kParseIterativeFlag
