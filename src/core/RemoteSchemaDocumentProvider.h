#pragma once

#include "core/Json.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace koML {

// Resolves "$ref" values of the form file name + '#' + JSON pointer between the schema files of
// one folder. Each referenced file is loaded and compiled once per provider (cached) and nested
// references go through the same provider. A reference without '#' ends the program with
// "Invalid uri: " + the reference; so does a file name that is absolute or holds a ".." part,
// which would leave the schema folder.
class RemoteSchemaDocumentProvider : public rapidjson::IRemoteSchemaDocumentProvider {
public:
    explicit RemoteSchemaDocumentProvider(std::filesystem::path folder);
    ~RemoteSchemaDocumentProvider() override;

    // `uri` points to the characters of a "$ref" value (NUL-terminated); `length` is not used.
    const rapidjson::SchemaDocument* GetRemoteDocument(const char* uri, rapidjson::SizeType length) override;

private:
    std::filesystem::path folder;
    std::map<std::string, std::unique_ptr<rapidjson::SchemaDocument>> cache;
};

} // namespace koML
