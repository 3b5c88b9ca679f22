/*
 * Reads JSON files, parses them, validates them against schemata and writes them. The text is read
 * in 64 KB blocks, stopped at any NUL byte, optionally digested and stripped of a byte order mark.
 * It is then parsed, which refuses repeated member names, and limited in depth. A schema is
 * compiled from a file under "json-schemata", or from a "$ref" to a pointer inside one, and it
 * checks documents, locates the refused place or lists unread members. Writing streams a value
 * through a writer into an AtomicFile, which is committed only after the whole value was written.
 */
#include "core/JsonFile.h"

#include "core/FileDigest.h"
#include "core/FileReading.h"
#include "core/JsonParse.h"
#include "core/RemoteSchemaDocumentProvider.h"
#include "core/Terminal.h"
#include "core/UnreadMembers.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace koML {

namespace {

std::string pathText(const std::filesystem::path& path) { return koTerminal::escapeControl(path.string()); }

// A relative path: schema files are found under the working directory.
std::filesystem::path schemaFolder() { return std::filesystem::path("json-schemata"); }

// Closes the stream when its block ends. The reader takes ferror and errno inside that block,
// while the stream still exists.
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
void writeJson(const rapidjson::Value& value, AtomicFile& file) {
    JsonFileStream stream(file);
    Writer writer(stream);
    // Only a pretty writer has SetIndent, so the compact writer skips this line at compile time.
    if constexpr (requires { writer.SetIndent(' ', 4); }) writer.SetIndent(' ', 4);
    if (!json::acceptIteratively(value, writer))
        koTerminal::exitProgram("Could not write a NaN or infinite number to JSON file: " + pathText(file.target()));
    // The buffered bytes must reach the file before commit. A failed write ends the program above,
    // so commit is never reached for partial text.
    stream.Flush();
    file.commit();
}

template <class Writer>
void writeJson(const rapidjson::Value& value, const std::filesystem::path& path,
               tExistingTarget existing = tExistingTarget::writeThrough) {
    AtomicFile file(path, tOutputFolder::existing, existing);
    writeJson<Writer>(value, file);
}

} // namespace

namespace {

// The JSON file opened for reading: a held file as openHeldInput opens it, any other as fopen does.
std::FILE* openJsonFile(const tInputFile& file) {
    // A file that is not held is opened by its path, as given.
    if (!file.held()) return std::fopen(file.path.c_str(), "r");
    const int fd = openHeldInput(file);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, "r");
    if (stream == nullptr) {
        // The descriptor is not owned by any stream after fdopen fails, so it is closed here.
        // errno is saved first because close may change it, and readJsonText reports errno.
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return stream;
}

} // namespace

std::string readJsonText(const tInputFile& input, std::string* digest) {
    const std::filesystem::path& path = input.path;
    std::FILE* file = openJsonFile(input);
    if (file == nullptr) {
        const int error = errno;
        koTerminal::exitProgram("Could not open file: " + pathText(path) + ", errno:" + std::to_string(error));
    }
    std::string text;
    bool failed = false;
    int error = 0;
    std::optional<std::size_t> nulOffset; // of the first NUL byte, counted in the file from 0
    {
        FileCloser closer(file);
        if (!input.held()) refuseFolder(path); // a held file is refused as it opens
        whileReading(path, [&] {
            // Room for the whole file at once where its size is known (not for a pipe or a device).
            struct stat status {};
            // A pipe, a device or an empty file reports no usable size, so the text then grows as
            // it is read.
            if (::fstat(::fileno(file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
                text.reserve(static_cast<std::size_t>(status.st_size));
            std::array<char, 65536> buffer;
            std::size_t read;
            while ((read = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
                // No NUL can stand in JSON text: the reading stops at the first one, also in a file
                // that never ends (a link to /dev/zero), and the file is refused there.
                const void* nul = std::memchr(buffer.data(), '\0', read);
                if (nul == nullptr) {
                    text.append(buffer.data(), read);
                    continue;
                }
                // The offset counts from the start of the file. With 65536 bytes already appended
                // and a NUL at index 10 of this block, it is 65546.
                nulOffset = text.size() + static_cast<std::size_t>(static_cast<const char*>(nul) - buffer.data());
                break;
            }
        });
        // The error state must be read before the closer's destructor closes the stream.
        failed = std::ferror(file) != 0;
        error = errno;
    }
    // A read error is reported before a NUL byte, since the text read so far may be incomplete.
    if (failed) koTerminal::exitProgram("Could not read file: " + pathText(path) + ", errno:" + std::to_string(error));
    if (nulOffset)
        koTerminal::exitProgram(pathText(path) + " is not a valid JSON: the file holds a NUL byte at offset " +
                                std::to_string(*nulOffset) + " (counting from 0), which no JSON text holds.");
    // The digest covers the bytes as read, byte order mark included, because it is taken before
    // the mark is erased.
    if (digest != nullptr) *digest = textDigest(text);
    eraseByteOrderMark(text);
    return text;
}

rapidjson::Document loadJson(const tInputFile& input, std::string* digest) {
    const std::filesystem::path& path = input.path;
    const std::string text = readJsonText(input, digest);
    rapidjson::Document document;
    const json::tParseResult parsed = whileReading(path, [&] { return json::parse(text, document); });
    // A repeated member is reported before a parse error, so the message names the member.
    if (parsed.repeatedMember)
        koTerminal::exitProgram(pathText(path) + ": an object names the member \"" +
                                koTerminal::escapeControl(*parsed.repeatedMember) +
                                "\" twice; JSON readers differ on which of the two they take. Remove one of them.");
    if (parsed.IsError())
        koTerminal::exitProgram(pathText(path) + " is not a valid JSON: " + rapidjson::GetParseError_En(parsed.Code()));
    return document;
}

void refuseDeepNesting(const rapidjson::Value& document, const std::filesystem::path& path) {
    // A scalar has depth 0, and a container of scalars has depth 1.
    if (json::nestingDepth(document) > fixedShapeDepth)
        koTerminal::exitProgram(pathText(path) + " nests arrays and objects more than " +
                                std::to_string(fixedShapeDepth) + " levels deep; no file of its kind needs that many.");
}

rapidjson::Document loadFixedShapeJson(const tInputFile& input, std::string* digest) {
    rapidjson::Document document = loadJson(input, digest);
    refuseDeepNesting(document, input.path);
    return document;
}

JsonSchema::JsonSchema(std::string_view schemaName)
    // The name is joined as text, so even a name beginning with '/' stays under the folder.
    : name(schemaName), provider(schemaFolder()), json(loadJson(schemaFolder().string() + "/" + name)),
      schema(json, &provider) {
    // Compiling the schema is where referenced schema files are asked of the provider, so its
    // failures are checked only after that.
    provider.rethrowFailure();
}

namespace {

// A schema that is a reference to a part of a schema file.
rapidjson::Document referenceTo(std::string_view schemaName, std::string_view pointer) {
    rapidjson::Document reference(rapidjson::kObjectType);
    const std::string target = std::string(schemaName) + "#" + std::string(pointer);
    reference.AddMember("$ref", rapidjson::Value(target, reference.GetAllocator()), reference.GetAllocator());
    return reference;
}

} // namespace

JsonSchema::JsonSchema(std::string_view schemaName, std::string_view pointer)
    : name(schemaName), provider(schemaFolder()), json(referenceTo(schemaName, pointer)), schema(json, &provider) {
    provider.rethrowFailure();
}

std::optional<std::string> JsonSchema::refusedPlace(const rapidjson::Value& document) const {
    // A fresh validator on each call keeps this method const and lets one schema check many
    // documents.
    rapidjson::SchemaValidator validator(schema);
    if (json::acceptIteratively(document, validator)) return std::nullopt;
    rapidjson::StringBuffer place;
    validator.GetInvalidDocumentPointer().Stringify(place);
    // The JSON pointer of the refused part, for example "/values/3". An empty pointer means the
    // root itself.
    return std::string(place.GetString(), place.GetSize());
}

void JsonSchema::check(const rapidjson::Value& document, const std::filesystem::path& path) const {
    rapidjson::SchemaValidator validator(schema);
    if (!json::acceptIteratively(document, validator))
        koTerminal::exitProgram("Input JSON (" + pathText(path) + ") is invalid according to the schema: " +
                                koTerminal::escapeControl(name));
}

std::vector<std::string> JsonSchema::unreadMembers(const rapidjson::Value& document) const {
    // Every schema file a reference names was loaded when this one was compiled.
    return koML::unreadMembers(document, json, [this](std::string_view file) { return provider.source(file); });
}

rapidjson::Document loadValidatedJson(const tValidatedJsonInput& input) {
    // The schema is compiled before the input is read, so a schema that cannot load ends the
    // program before the file is touched.
    const JsonSchema schema(input.schemaName);
    rapidjson::Document document = loadFixedShapeJson(input.path, input.digest);
    schema.check(document, input.path);
    return document;
}

void validateJson(const rapidjson::Value& document, const std::filesystem::path& path, std::string_view schemaName) {
    JsonSchema(schemaName).check(document, path);
}

rapidjson::Document loadValidatedJson(const std::filesystem::path& path, std::string_view schemaName) {
    return loadValidatedJson(tValidatedJsonInput{path, schemaName});
}

tDescribedJson loadDescribedJson(const tInputFile& input, std::string_view schemaName, std::string* digest) {
    const JsonSchema schema(schemaName);
    // unreadMembers is filled only after the document passed the schema, so it never describes an
    // invalid document.
    tDescribedJson loaded{loadFixedShapeJson(input, digest), {}};
    schema.check(loaded.document, input.path);
    loaded.unreadMembers = schema.unreadMembers(loaded.document);
    return loaded;
}

rapidjson::Document loadNamingUnreadMembers(const std::filesystem::path& path, std::string_view schemaName, bool plain) {
    tDescribedJson loaded = loadDescribedJson(path, schemaName);
    // plain is passed through unchanged to decide how the unread members are named.
    nameUnreadMembers(path, loaded.unreadMembers, plain);
    return std::move(loaded.document);
}

void writeJsonPretty(const rapidjson::Value& value, const std::filesystem::path& path, tExistingTarget existing) {
    writeJson<rapidjson::PrettyWriter<JsonFileStream>>(value, path, existing);
}

void writeJsonPretty(const rapidjson::Value& value, const tFolderEntry& target) {
    // This target is written as given, with no existing-target choice.
    AtomicFile file(target);
    writeJson<rapidjson::PrettyWriter<JsonFileStream>>(value, file);
}

void writeJsonCompact(const rapidjson::Value& value, const std::filesystem::path& path) {
    writeJson<rapidjson::Writer<JsonFileStream>>(value, path);
}

// Both forms take the document and path out of the output and write them as the overloads above
// do.
void writeJsonPretty(tJsonOutput output) { writeJsonPretty(output.document, output.path); }
void writeJsonCompact(tJsonOutput output) { writeJsonCompact(output.document, output.path); }

} // namespace koML
