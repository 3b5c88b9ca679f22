#include "core/JsonParse.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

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
        return !refusedSurrogate(text, length) && document.Key(text, length, copy);
    }
    bool StartObject() { return document.StartObject(); }
    bool EndObject(rapidjson::SizeType members) { return document.EndObject(members); }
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

private:
    bool refusedSurrogate(const char* text, rapidjson::SizeType length) {
        if (!holdsSurrogate(text, length)) return false;
        refused = rapidjson::kParseErrorStringUnicodeSurrogateInvalid;
        return true;
    }

    rapidjson::Document& document;
    rapidjson::ParseErrorCode refused = rapidjson::kParseErrorNone;
};

// One pass of the reader over the text into the document.
rapidjson::ParseResult parseText(std::string_view text, rapidjson::Document& document) {
    rapidjson::ParseResult result;
    auto generate = [&](rapidjson::Document& target) {
        tNumberConverter converter(target);
        rapidjson::MemoryStream memory(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(memory);
        rapidjson::Reader reader;
        result = reader.Parse<readerFlags>(input, converter);
        if (converter.refusal() != rapidjson::kParseErrorNone) result.Set(converter.refusal(), result.Offset());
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

rapidjson::ParseResult parseOnce(std::string_view text, rapidjson::Document& document) {
    return refuseNul(text, parseText(text, document), document);
}

} // namespace

rapidjson::ParseResult parse(std::string_view text, rapidjson::Document& document) {
    const rapidjson::ParseResult result = parseOnce(text, document);
    if (result.Code() != rapidjson::kParseErrorNumberTooBig) return result;
    // The reader refuses a number by the length of its exponent or of its integer part alone,
    // before it hands the text over: "0e400" is 0, and 400 digits with an exponent of -390 make
    // a finite number. Read once more with every double in its shortest form, which the reader
    // takes whenever the value is finite. (The offset of an error then counts in that text.)
    return parseOnce(withShortestDoubles(text), document);
}

} // namespace koML::json
