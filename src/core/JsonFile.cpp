#include "core/JsonFile.h"

#include "core/RemoteSchemaDocumentProvider.h"
#include "core/Terminal.h"

#include <cerrno>
#include <cstdio>
#include <rapidjson/filereadstream.h>
#include <string>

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

} // namespace

rapidjson::Document loadJson(const std::filesystem::path& path) {
    rapidjson::Document document;
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        const int error = errno;
        koTerminal::exitProgram("Could not open file: " + pathText(path) + ", errno:" + std::to_string(error));
    }
    {
        FileCloser closer(file);
        char buffer[65536];
        rapidjson::FileReadStream stream(file, buffer, sizeof(buffer));
        document.ParseStream<rapidjson::kParseIterativeFlag>(stream);
    }
    if (document.HasParseError())
        koTerminal::exitProgram(pathText(path) + " is not a valid JSON: " +
                                rapidjson::GetParseError_En(document.GetParseError()));
    return document;
}

rapidjson::Document loadValidatedJson(const tValidatedJsonInput& input) {
    // The name is joined as text, so even a name beginning with '/' stays under the folder.
    const std::string schemaName(input.schemaName.data(), input.schemaName.size());
    RemoteSchemaDocumentProvider provider(schemaFolder());
    const rapidjson::Document schemaJson = loadJson(schemaFolder().string() + "/" + schemaName);
    const rapidjson::SchemaDocument schema(schemaJson, &provider);
    provider.rethrowFailure();
    rapidjson::Document document = loadJson(input.path);
    rapidjson::SchemaValidator validator(schema);
    if (!json::acceptIteratively(document, validator))
        koTerminal::exitProgram("Input JSON (" + pathText(input.path) + ") is invalid according to the schema: " +
                                koTerminal::escapeControl(schemaName));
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
