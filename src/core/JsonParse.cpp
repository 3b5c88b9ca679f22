#include "core/JsonParse.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace koML::json {

namespace {

constexpr unsigned readerFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A character that may stand in a JSON number.
constexpr bool isNumberCharacter(char c) {
    return isDigit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Whether the number's text has a fraction or an exponent, which makes it a double.
bool isFloatingText(std::string_view number) { return number.find_first_of(".eE") != std::string_view::npos; }

// The correctly rounded double of a JSON number's text, infinite beyond the largest double.
double toDouble(std::string_view number) {
    double value = 0.0;
    const std::from_chars_result read = std::from_chars(number.data(), number.data() + number.size(), value);
    if (read.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value unset when it rounds to zero or beyond the largest double;
        // strtod gives both (0 or an infinity), and this program keeps the "C" locale it starts in.
        const std::string text(number);
        value = std::strtod(text.c_str(), nullptr);
    }
    return value;
}

// Whether the decoded text holds a UTF-16 surrogate, which UTF-8 encodes as 0xED followed by a byte
// from 0xA0 to 0xBF. The reader decodes a pair of escapes into one code point and refuses a lone
// high escape, but it passes a lone low escape ("\uDC00") on as such a code point.
bool holdsSurrogate(const char* text, rapidjson::SizeType length) {
    const char* end = text + length;
    for (const char* at = text; (at = static_cast<const char*>(std::memchr(at, '\xED', end - at))) != nullptr; ++at) {
        if (at + 1 < end && (static_cast<unsigned char>(at[1]) & 0xE0) == 0xA0) return true;
    }
    return false;
}

// Passes the reader's events on to the document, each number converted from its text.
class tNumberConverter {
public:
    explicit tNumberConverter(rapidjson::Document& document) : document(document) {}

    bool Null() { return document.Null(); }
    bool Bool(bool b) { return document.Bool(b); }
    bool Int(int i) { return document.Int(i); }
    bool Uint(unsigned u) { return document.Uint(u); }
    bool Int64(std::int64_t i) { return document.Int64(i); }
    bool Uint64(std::uint64_t u) { return document.Uint64(u); }
    bool Double(double d) { return document.Double(d); }
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return !refusedSurrogate(text, length) && document.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) {
        if (refusedSurrogate(text, length)) return false;
        screenName(text, length);
        return document.Key(text, length, copy);
    }
    bool StartObject() {
        masks.push_back(0);
        return document.StartObject();
    }
    bool EndObject(rapidjson::SizeType members) {
        masks.pop_back();
        return document.EndObject(members);
    }
    bool StartArray() { return document.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return document.EndArray(elements); }

    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        const std::string_view number(text, length);
        const char* end = number.data() + number.size();
        if (!isFloatingText(number)) {
            // Integers beyond 64 bits become doubles, as they always have.
            if (number.front() == '-') {
                std::int64_t value = 0;
                if (std::from_chars(number.data(), end, value).ec == std::errc()) return document.Int64(value);
            } else {
                std::uint64_t value = 0;
                if (std::from_chars(number.data(), end, value).ec == std::errc()) return document.Uint64(value);
            }
        }
        const double value = toDouble(number);
        if (!std::isfinite(value)) {
            refused = rapidjson::kParseErrorNumberTooBig;
            return false;
        }
        return document.Double(value);
    }

    // The error that stopped the reader in this converter, if any: a number beyond the largest
    // double, or a string holding a lone surrogate.
    rapidjson::ParseErrorCode refusal() const { return refused; }

    // Whether an object may name a member twice: two of its names fall on one bit of its name mask.
    // The document then needs the exact check (repeatedMember).
    bool namesMayRepeat() const { return mayRepeat; }

private:
    // The names of an object are screened as they are read, on a mask of 64 bits per object being
    // read: a model file is many small objects, and a walk over the finished document would cost
    // more than the reading of their names. Equal names fall on one bit; so do some different ones,
    // more often the more names an object has, and those objects are compared whole afterwards.
    void screenName(const char* text, rapidjson::SizeType length) {
        const std::uint64_t bit = std::uint64_t{1} << nameBit(text, length);
        std::uint64_t& mask = masks.back();
        mayRepeat = mayRepeat || (mask & bit) != 0;
        mask |= bit;
    }

    // The bit of a name, from its length and its first, middle and last bytes. The names of a
    // model's tree nodes ("weight", "featureIndex", "threshold", "partition", "left", "right") fall
    // on different bits.
    static unsigned nameBit(const char* text, rapidjson::SizeType length) {
        if (length == 0) return 0;
        const auto byte = [text](rapidjson::SizeType at) { return std::uint64_t{static_cast<unsigned char>(text[at])}; };
        const std::uint64_t key = length | byte(0) << 16 | byte(length / 2) << 32 | byte(length - 1) << 48;
        return static_cast<unsigned>((key * 0x9E3779B97F4A7C15u) >> 58);
    }

    bool refusedSurrogate(const char* text, rapidjson::SizeType length) {
        if (!holdsSurrogate(text, length)) return false;
        refused = rapidjson::kParseErrorStringUnicodeSurrogateInvalid;
        return true;
    }

    rapidjson::Document& document;
    rapidjson::ParseErrorCode refused = rapidjson::kParseErrorNone;
    std::vector<std::uint64_t> masks; // the name mask of each object being read, innermost last
    bool mayRepeat = false;
};

// One pass of the reader over the text into the document; `namesMayRepeat` as the converter's.
rapidjson::ParseResult parseText(std::string_view text, rapidjson::Document& document, bool& namesMayRepeat) {
    rapidjson::ParseResult result;
    auto generate = [&](rapidjson::Document& target) {
        tNumberConverter converter(target);
        rapidjson::MemoryStream memory(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(memory);
        rapidjson::Reader reader;
        result = reader.Parse<readerFlags>(input, converter);
        if (converter.refusal() != rapidjson::kParseErrorNone) result.Set(converter.refusal(), result.Offset());
        namesMayRepeat = converter.namesMayRepeat();
        return !result.IsError();
    };
    document.SetNull();
    document.Populate(generate);
    return result;
}

// Whether the text is one JSON number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        return i - start;
    };
    if (i < text.size() && text[i] == '-') ++i;
    if (i < text.size() && text[i] == '0') ++i;
    else if (digits() == 0) return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (digits() == 0) return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == text.size();
}

// The number's text, or, for a double of finite value, its shortest text in scientific form
// (which converts back to the same double and stays a double: "0e400" becomes "0e+00").
std::string shortestForm(std::string_view number) {
    if (!isFloatingText(number) || !isJsonNumber(number)) return std::string(number);
    const double value = toDouble(number);
    if (!std::isfinite(value)) return std::string(number);
    char buffer[32];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific);
    return std::string(buffer, written.ptr);
}

// The text with every double outside strings in its shortest form.
std::string withShortestDoubles(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        if (text[i] == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            i = std::min(i + 1, text.size());
            result.append(text.substr(start, i - start));
        } else if (text[i] == '-' || isDigit(text[i])) {
            while (i < text.size() && isNumberCharacter(text[i])) ++i;
            result += shortestForm(text.substr(start, i - start));
        } else {
            result += text[i++];
        }
    }
    return result;
}

// The reader takes a NUL byte for the end of its input, so a document followed by a NUL and
// anything at all would be read as if the rest were not there. A NUL cannot stand in JSON text.
rapidjson::ParseResult refuseNul(std::string_view text, rapidjson::ParseResult result, rapidjson::Document& document) {
    const std::size_t nul = text.find('\0');
    if (result.IsError() || nul == std::string_view::npos) return result;
    document.SetNull();
    return rapidjson::ParseResult(rapidjson::kParseErrorDocumentRootNotSingular, nul);
}

rapidjson::ParseResult parseOnce(std::string_view text, rapidjson::Document& document, bool& namesMayRepeat) {
    return refuseNul(text, parseText(text, document, namesMayRepeat), document);
}

std::string_view nameOf(const rapidjson::Value::Member& member) {
    return std::string_view(member.name.GetString(), member.name.GetStringLength());
}

// Objects of up to this many members compare each name with the ones before it.
constexpr rapidjson::SizeType smallObject = 16;

// A name that the object gives two members. A larger object enters its names in a hash table of
// member numbers (`table`, open addressing), so that the check stays linear in its members.
std::optional<std::string_view> repeatedName(const rapidjson::Value& object, std::vector<rapidjson::SizeType>& table) {
    const auto members = object.MemberBegin();
    const rapidjson::SizeType count = object.MemberCount();
    if (count <= smallObject) {
        for (rapidjson::SizeType later = 1; later < count; ++later)
            for (rapidjson::SizeType earlier = 0; earlier < later; ++earlier)
                if (nameOf(members[earlier]) == nameOf(members[later])) return nameOf(members[later]);
        return std::nullopt;
    }
    const std::size_t slots = std::bit_ceil(2 * std::size_t{count});
    table.assign(slots, 0); // a member's number plus one; 0 is a free slot
    for (rapidjson::SizeType m = 0; m < count; ++m) {
        const std::string_view name = nameOf(members[m]);
        for (std::size_t slot = std::hash<std::string_view>{}(name) & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
            if (table[slot] == 0) {
                table[slot] = m + 1;
                break;
            }
            if (nameOf(members[table[slot] - 1]) == name) return name;
        }
    }
    return std::nullopt;
}

// A name that some object of the document gives two members, found with an explicit stack, so that
// any nesting is safe.
std::optional<std::string> repeatedMember(const rapidjson::Value& root) {
    std::vector<const rapidjson::Value*> stack{&root};
    std::vector<rapidjson::SizeType> table;
    while (!stack.empty()) {
        const rapidjson::Value& value = *stack.back();
        stack.pop_back();
        if (value.IsObject()) {
            if (const std::optional<std::string_view> name = repeatedName(value, table)) return std::string(*name);
            for (const auto& member : value.GetObject())
                if (member.value.IsObject() || member.value.IsArray()) stack.push_back(&member.value);
        } else if (value.IsArray()) {
            for (const rapidjson::Value& element : value.GetArray())
                if (element.IsObject() || element.IsArray()) stack.push_back(&element);
        }
    }
    return std::nullopt;
}

rapidjson::ParseResult parseNumbers(std::string_view text, rapidjson::Document& document, bool& namesMayRepeat) {
    const rapidjson::ParseResult result = parseOnce(text, document, namesMayRepeat);
    if (result.Code() != rapidjson::kParseErrorNumberTooBig) return result;
    // The reader refuses a number by the length of its exponent or of its integer part alone,
    // before it hands the text over: "0e400" is 0, and 400 digits with an exponent of -390 make
    // a finite number. Read once more with every double in its shortest form, which the reader
    // takes whenever the value is finite. (The offset of an error then counts in that text.)
    return parseOnce(withShortestDoubles(text), document, namesMayRepeat);
}

} // namespace

tParseResult parse(std::string_view text, rapidjson::Document& document) {
    bool namesMayRepeat = false;
    tParseResult result = parseNumbers(text, document, namesMayRepeat);
    if (result.IsError() || !namesMayRepeat) return result;
    result.repeatedMember = repeatedMember(document);
    if (result.repeatedMember) {
        document.SetNull();
        result.Set(rapidjson::kParseErrorTermination);
    }
    return result;
}

} // namespace koML::json
