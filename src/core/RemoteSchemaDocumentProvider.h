#pragma once

#include "core/Json.h"

#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace koML {

// Resolves "$ref" values of the form file name + '#' + JSON pointer between the schema files of
// one folder. Each referenced file is loaded and compiled once per provider (cached) and nested
// references go through the same provider. A reference without '#' ends the program with
// "Invalid uri: " + the reference; so does a file name that is absolute or holds a ".." part,
// which would leave the schema folder. A file that refers back to itself while it is being compiled
// ends the program with "Circular schema reference: " + the reference.
class RemoteSchemaDocumentProvider : public rapidjson::IRemoteSchemaDocumentProvider {
public:
    explicit RemoteSchemaDocumentProvider(std::filesystem::path folder);
    ~RemoteSchemaDocumentProvider() override;

    // `uri` points to the characters of a "$ref" value (NUL-terminated); `length` is not used.
    const rapidjson::SchemaDocument* GetRemoteDocument(const char* uri, rapidjson::SizeType length) override;

    // Call after compiling a schema with this provider. While exitProgram's test mode is on, a
    // failure inside GetRemoteDocument is kept instead of being thrown through RapidJSON (which
    // would leak its half-built schema) and is thrown from here.
    void rethrowFailure();

    // The document of a schema file that a reference has loaded, or nullptr when none has.
    const rapidjson::Value* source(std::string_view fileName) const;

private:
    std::filesystem::path folder;
    // A compiled schema keeps its source document beside it, alive as long as the provider.
    struct tCompiled {
        std::unique_ptr<rapidjson::Document> source;
        std::unique_ptr<rapidjson::SchemaDocument> schema;
    };
    std::map<std::string, tCompiled, std::less<>> cache;
    std::vector<std::string> compiling; // files being compiled, to stop reference cycles
    std::exception_ptr failure;

    const rapidjson::SchemaDocument* resolve(const char* uri);
};

} // namespace koML
