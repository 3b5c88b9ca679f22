#pragma once

#include "core/AtomicFile.h"
#include "core/FileReading.h"
#include "core/Json.h"
#include "core/RemoteSchemaDocumentProvider.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace koML {

// Reads a JSON file into one in-memory document (iterative parser: deep nesting is safe; no
// comments, trailing commas, NaN or infinity literals; nothing after the root value but white
// space). Ends the program with "Could not open file: " + path + ", errno:" + number when the
// file cannot be opened, or path + " is not a valid JSON: " + RapidJSON's English parse-error
// text when it does not parse (for a file holding a NUL byte, with the ending of readJsonText).
// An object that names a member twice ends it with
//   path + ": an object names the member \"" + name + "\" twice; JSON readers differ on which of
//   the two they take. Remove one of them."
// With `digest`, the digest of the bytes read (core/FileDigest.h) is put there: what the document
// came from, whatever the file holds before or after.
// A held file (core/FileReading.h, tInputFile) is opened through its folder, and refused unless it
// is a regular file.
rapidjson::Document loadJson(const tInputFile& file, std::string* digest = nullptr);

// The text of a JSON file as the loaders parse it: the whole file without a UTF-8 byte-order mark
// at its start. Ends the program with "Could not open file: " + path + ", errno:" + number,
// "Could not read file: " + path + ", errno:" + number when reading fails part-way, the message
// of refuseFolder for a folder, or that of outOfMemoryReading for a file that the memory cannot
// hold. No NUL byte can stand in JSON text, so the reading stops at the first one (a file that
// never ends, such as a link to /dev/zero, is refused at once) and ends the program with
//   path + " is not a valid JSON: the file holds a NUL byte at offset " + offset + " (counting
//   from 0), which no JSON text holds."
// where the offset counts the bytes of the file before it (a byte-order mark too).
// With `digest`, the digest of the bytes read is put there, as loadJson's.
std::string readJsonText(const tInputFile& file, std::string* digest = nullptr);

// How deep arrays and objects may nest in a file of fixed shape: settings, metadata, statistics,
// grid-search settings and model summaries need a handful of levels. The bound also keeps the
// schema validator, whose work per value grows with the depth, linear in the file.
inline constexpr std::size_t fixedShapeDepth = 64;

// Ends the program with path + " nests arrays and objects more than 64 levels deep; no file of
// its kind needs that many." when the document is nested deeper than fixedShapeDepth.
void refuseDeepNesting(const rapidjson::Value& document, const std::filesystem::path& path);

// loadJson for a file of fixed shape, refusing deep nesting as refuseDeepNesting does.
rapidjson::Document loadFixedShapeJson(const tInputFile& file, std::string* digest = nullptr);

// Arguments of loadValidatedJson: the data file and the name of a schema file of the folder
// "json-schemata" of the current working directory (joined as "json-schemata/" + name).
struct tValidatedJsonInput {
    const std::filesystem::path& path;
    std::string_view schemaName;
    std::string* digest = nullptr; // as loadJson's
};

// A schema file of the folder "json-schemata" of the current working directory (joined as
// "json-schemata/" + name), loaded with every schema file it refers to by "$ref":
// "file.json#/pointer"; a missing or broken schema file ends the program with the messages of
// loadJson. Loaded once, it checks any number of documents.
class JsonSchema {
public:
    explicit JsonSchema(std::string_view schemaName);
    // The part of a schema file at a JSON pointer, such as "/definitions/learner-settings": a
    // document is checked as that member of a document of the file would be.
    JsonSchema(std::string_view schemaName, std::string_view pointer);
    JsonSchema(const JsonSchema&) = delete;
    JsonSchema& operator=(const JsonSchema&) = delete;

    // Ends the program when the document, which a file at `path` would hold, violates the schema:
    // "Input JSON (" + path + ") is invalid according to the schema: " + schema name, and nothing
    // of the violation (where the document fails or which rule it breaks).
    void check(const rapidjson::Value& document, const std::filesystem::path& path) const;

    // Where the document first breaks the schema, as a JSON pointer into it ("" for the document
    // itself); nothing when it conforms.
    std::optional<std::string> refusedPlace(const rapidjson::Value& document) const;

    // The schema file's name, as given.
    const std::string& fileName() const { return name; }

    // The places of the members of the document that the schema does not declare, and so no
    // reader reads (see unreadMembers in core/UnreadMembers.h).
    std::vector<std::string> unreadMembers(const rapidjson::Value& document) const;

private:
    std::string name;
    RemoteSchemaDocumentProvider provider;
    rapidjson::Document json;
    rapidjson::SchemaDocument schema;
};

// loadFixedShapeJson plus validation against the schema. The schema (and every schema file it refers to by
// "$ref": "file.json#/pointer") is loaded first, so a missing schema file is reported before the
// data file. A document that violates the schema ends the program with
// "Input JSON (" + path + ") is invalid according to the schema: " + schema name, and nothing of
// the violation (where the document fails or which rule it breaks).
rapidjson::Document loadValidatedJson(const tValidatedJsonInput& input);
rapidjson::Document loadValidatedJson(const std::filesystem::path& path, std::string_view schemaName);
// A file that a user writes by hand, loaded as loadValidatedJson loads it, with the places of its
// members that no reader reads (JsonSchema::unreadMembers), for the commands to name.
struct tDescribedJson {
    rapidjson::Document document;
    std::vector<std::string> unreadMembers;
};
tDescribedJson loadDescribedJson(const tInputFile& file, std::string_view schemaName, std::string* digest = nullptr);
// loadDescribedJson for a command that names the unread members as soon as the file is read
// (nameUnreadMembers, core/UnreadMembers.h: in colour, or plain where the command prints none).
rapidjson::Document loadNamingUnreadMembers(const std::filesystem::path& path, std::string_view schemaName,
                                            bool plain = false);
// The validation of loadValidatedJson for a document in memory that a file at `path` would hold.
void validateJson(const rapidjson::Value& document, const std::filesystem::path& path, std::string_view schemaName);

// Arguments of the writers: the document (owned by the record) and the target path.
struct tJsonOutput {
    rapidjson::Document document;
    const std::filesystem::path& path;
};

// Write the document whole or not at all (through AtomicFile): pretty with 4-space indentation,
// or compact. No newline follows the root value. Messages: "Could not create/open file: " + path
// + ", errno:" + number when the file cannot be created; "Could not write file: ..." on a failed
// write (see AtomicFile); a NaN or infinite number ends the program with
// "Could not write a NaN or infinite number to JSON file: " + path, leaving any previous file.
void writeJsonPretty(tJsonOutput output);
void writeJsonCompact(tJsonOutput output);
void writeJsonPretty(const rapidjson::Value& value, const std::filesystem::path& path,
                     tExistingTarget existing = tExistingTarget::writeThrough);
void writeJsonCompact(const rapidjson::Value& value, const std::filesystem::path& path);
// A file of the program's own in a folder it holds open (core/OwnEntries.h).
void writeJsonPretty(const rapidjson::Value& value, const tFolderEntry& target);

// RapidJSON output stream over an AtomicFile, for writers that stream SAX events straight to a
// file (rapidjson::Writer<JsonFileStream>): buffers 64 KiB and checks every write.
class JsonFileStream {
public:
    using Ch = char;
    explicit JsonFileStream(AtomicFile& file) : file(file) {}
    ~JsonFileStream() = default;
    JsonFileStream(const JsonFileStream&) = delete;
    JsonFileStream& operator=(const JsonFileStream&) = delete;

    void Put(char c) {
        if (used == sizeof(buffer)) Flush();
        buffer[used++] = c;
    }
    void Flush() {
        file.write(buffer, used);
        used = 0;
    }

private:
    AtomicFile& file;
    std::size_t used = 0;
    char buffer[65536];
};

} // namespace koML
