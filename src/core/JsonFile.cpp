#include "core/JsonFile.h"

#include "core/FileReading.h"
#include "core/RemoteSchemaDocumentProvider.h"
#include "core/Terminal.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace koML {

namespace {

std::string pathText(const std::filesystem::path& path) { return koTerminal::escapeControl(path.string()); }

std::filesystem::path schemaFolder() { return std::filesystem::path("json-schemata"); }

class FileCloser {
public:
    explicit FileCloser(std::FILE* file) : file(file) {}
    ~FileCloser() { std::fclose(file); }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    std::FILE* file;
};

template <class Writer>
void writeJson(const rapidjson::Value& value, const std::filesystem::path& path) {
    AtomicFile file(path);
    JsonFileStream stream(file);
    Writer writer(stream);
    if constexpr (requires { writer.SetIndent(' ', 4); }) writer.SetIndent(' ', 4);
    if (!json::acceptIteratively(value, writer))
        koTerminal::exitProgram("Could not write a NaN or infinite number to JSON file: " + pathText(path));
    stream.Flush();
    file.commit();
}

// The keywords whose value in the schema is the rule itself (a type, a bound, a list of names),
// short enough to show; the others hold sub-schemas.
bool isLiteralRule(std::string_view keyword) {
    for (std::string_view literal : {"type", "enum", "minimum", "maximum", "exclusiveMinimum", "exclusiveMaximum",
                                     "multipleOf", "minLength", "maxLength", "pattern", "minItems", "maxItems",
                                     "uniqueItems", "minProperties", "maxProperties", "format"})
        if (keyword == literal) return true;
    return false;
}

std::string pointerText(const rapidjson::SchemaValidator::PointerType& pointer) {
    rapidjson::StringBuffer text;
    pointer.Stringify(text);
    return text.GetString();
}

// The members a "required" rule names that the object lacks, as "the member "a" is missing".
std::string missingMembers(const rapidjson::Value& required, const rapidjson::Value* object) {
    std::vector<std::string> missing;
    if (required.IsArray() && object != nullptr && object->IsObject())
        for (const rapidjson::Value& name : required.GetArray())
            if (name.IsString() && !object->HasMember(name)) missing.push_back(json::toJsonString(name));
    if (missing.empty()) return {};
    std::string list = missing.front();
    for (std::size_t i = 1; i < missing.size(); ++i) list += ", " + missing[i];
    return missing.size() == 1 ? ": the member " + list + " is missing" : ": the members " + list + " are missing";
}

// The line after a schema refusal: where the document breaks which rule of the schema (its
// keyword, and the rule as the schema writes it where that is short), e.g.
//   The value at /learner-settings/grower-settings/forest-settings/number-of-trees breaks the
//   schema rule "type": "integer".
std::string schemaFailureLine(const rapidjson::SchemaValidator& validator, const rapidjson::Value& schema,
                              const rapidjson::Value& document) {
    constexpr std::size_t shortRule = 60;
    const rapidjson::SchemaValidator::PointerType where = validator.GetInvalidDocumentPointer();
    const std::string place = where.GetTokenCount() == 0 ? "The document root" : "The value at " + pointerText(where);
    const char* keyword = validator.GetInvalidSchemaKeyword();
    if (keyword == nullptr) return place + " breaks the schema.";
    std::string line = place + " breaks the schema rule \"" + std::string(keyword) + "\"";
    // A rule of a schema file that this one refers to has no pointer into this one: the empty
    // pointer then stands for "not found", unless the value at fault is the document root.
    const rapidjson::SchemaValidator::PointerType rulesAt = validator.GetInvalidSchemaPointer();
    const bool located = rulesAt.GetTokenCount() > 0 || where.GetTokenCount() == 0;
    const rapidjson::Value* rules = located ? rulesAt.Get(schema) : nullptr;
    const rapidjson::Value* rule =
        rules != nullptr && rules->IsObject() ? json::findMember(*rules, keyword) : nullptr;
    if (rule != nullptr && std::string_view(keyword) == "required") {
        line += missingMembers(*rule, where.Get(document));
    } else if (rule != nullptr && isLiteralRule(keyword)) {
        const std::string text = json::toJsonString(*rule);
        if (text.size() <= shortRule) line += ": " + text;
    }
    return line + ".";
}

} // namespace

std::string readJsonText(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        const int error = errno;
        koTerminal::exitProgram("Could not open file: " + pathText(path) + ", errno:" + std::to_string(error));
    }
    std::string text;
    bool failed = false;
    int error = 0;
    {
        FileCloser closer(file);
        refuseFolder(path);
        // Room for the whole file at once where its size is known (not for a pipe or a device).
        struct stat status {};
        if (::fstat(::fileno(file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
            text.reserve(static_cast<std::size_t>(status.st_size));
        std::array<char, 65536> buffer;
        std::size_t read;
        while ((read = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) text.append(buffer.data(), read);
        failed = std::ferror(file) != 0;
        error = errno;
    }
    if (failed) koTerminal::exitProgram("Could not read file: " + pathText(path) + ", errno:" + std::to_string(error));
    eraseByteOrderMark(text);
    return text;
}

rapidjson::Document loadJson(const std::filesystem::path& path) {
    const std::string text = readJsonText(path);
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError())
        koTerminal::exitProgram(pathText(path) + " is not a valid JSON: " +
                                rapidjson::GetParseError_En(document.GetParseError()));
    return document;
}

void refuseDeepNesting(const rapidjson::Value& document, const std::filesystem::path& path) {
    if (json::nestingDepth(document) > fixedShapeDepth)
        koTerminal::exitProgram(pathText(path) + " nests arrays and objects more than " +
                                std::to_string(fixedShapeDepth) + " levels deep; no file of its kind needs that many.");
}

rapidjson::Document loadFixedShapeJson(const std::filesystem::path& path) {
    rapidjson::Document document = loadJson(path);
    refuseDeepNesting(document, path);
    return document;
}

rapidjson::Document loadValidatedJson(const tValidatedJsonInput& input) {
    // The name is joined as text, so even a name beginning with '/' stays under the folder.
    const std::string schemaName(input.schemaName.data(), input.schemaName.size());
    RemoteSchemaDocumentProvider provider(schemaFolder());
    const rapidjson::Document schemaJson = loadJson(schemaFolder().string() + "/" + schemaName);
    const rapidjson::SchemaDocument schema(schemaJson, &provider);
    provider.rethrowFailure();
    rapidjson::Document document = loadFixedShapeJson(input.path);
    rapidjson::SchemaValidator validator(schema);
    if (!json::acceptIteratively(document, validator))
        koTerminal::exitProgram("Input JSON (" + pathText(input.path) + ") is invalid according to the schema: " +
                                koTerminal::escapeControl(schemaName) + "\n" +
                                koTerminal::escapeControl(schemaFailureLine(validator, schemaJson, document)));
    return document;
}

rapidjson::Document loadValidatedJson(const std::filesystem::path& path, std::string_view schemaName) {
    return loadValidatedJson(tValidatedJsonInput{path, schemaName});
}

void writeJsonPretty(const rapidjson::Value& value, const std::filesystem::path& path) {
    writeJson<rapidjson::PrettyWriter<JsonFileStream>>(value, path);
}

void writeJsonCompact(const rapidjson::Value& value, const std::filesystem::path& path) {
    writeJson<rapidjson::Writer<JsonFileStream>>(value, path);
}

void writeJsonPretty(tJsonOutput output) { writeJsonPretty(output.document, output.path); }
void writeJsonCompact(tJsonOutput output) { writeJsonCompact(output.document, output.path); }

} // namespace koML
