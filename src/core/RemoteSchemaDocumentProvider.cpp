/*
 * Loads and compiles the schema files named by "$ref" values and caches each compiled schema with
 * its source document, keyed by file name. GetRemoteDocument hands each reference to resolve.
 * resolve checks the reference, returns a cached schema, or stops a cycle using the compiling
 * stack. Otherwise it loads the file and compiles it with this provider, so nested references come
 * back here. An ExitException from resolve is stored in failure. After that, every lookup returns
 * nullptr until rethrowFailure throws it.
 */
#include "core/RemoteSchemaDocumentProvider.h"

#include "core/JsonFile.h"
#include "core/Terminal.h"

#include <cstring>

namespace koML {

namespace {

// A schema file name that stays inside the schema folder: relative, without "..".
bool staysInFolder(const std::string& name) {
    const std::filesystem::path path(name);
    if (name.empty() || path.is_absolute() || name.front() == '/') return false;
    for (const auto& part : path)
        if (part == "..") return false;
    return true;
}

} // namespace

RemoteSchemaDocumentProvider::RemoteSchemaDocumentProvider(std::filesystem::path folder) : folder(std::move(folder)) {}

RemoteSchemaDocumentProvider::~RemoteSchemaDocumentProvider() = default;

const rapidjson::SchemaDocument* RemoteSchemaDocumentProvider::GetRemoteDocument(const char* uri,
                                                                                 rapidjson::SizeType /*length*/) {
    // Once a failure is stored, later lookups return nullptr at once, so the first failure is the
    // one rethrown.
    if (failure) return nullptr;
    try {
        return resolve(uri);
    } catch (const koTerminal::ExitException&) {
        failure = std::current_exception();
        return nullptr;
    }
}

void RemoteSchemaDocumentProvider::rethrowFailure() {
    if (failure) std::rethrow_exception(failure);
}

const rapidjson::Value* RemoteSchemaDocumentProvider::source(std::string_view fileName) const {
    const auto found = cache.find(fileName);
    return found == cache.end() ? nullptr : found->second.source.get();
}

const rapidjson::SchemaDocument* RemoteSchemaDocumentProvider::resolve(const char* uri) {
    const std::string reference(uri);
    // The file name is everything before the first '#'. For example, "a.json#/x" gives "a.json",
    // while "#/x" gives an empty name, which staysInFolder refuses.
    const std::size_t hash = reference.find('#');
    if (hash == std::string::npos) koTerminal::exitProgram("Invalid uri: " + koTerminal::escapeControl(reference));
    const std::string name = reference.substr(0, hash);
    if (!staysInFolder(name)) koTerminal::exitProgram("Invalid uri: " + koTerminal::escapeControl(reference));
    auto found = cache.find(name);
    if (found != cache.end()) return found->second.schema.get();
    for (const std::string& open : compiling)
        if (open == name) koTerminal::exitProgram("Circular schema reference: " + koTerminal::escapeControl(reference));
    auto source = std::make_unique<rapidjson::Document>(loadJson(folder.string() + "/" + name));
    // The name stays on the stack only while the SchemaDocument constructor runs, which is when
    // nested references call back into resolve.
    compiling.push_back(name);
    auto schema = std::make_unique<rapidjson::SchemaDocument>(*source, this);
    compiling.pop_back();
    // The pointer is taken before the move, since schema is empty afterwards.
    const rapidjson::SchemaDocument* result = schema.get();
    cache.emplace(name, tCompiled{std::move(source), std::move(schema)});
    return result;
}

} // namespace koML
