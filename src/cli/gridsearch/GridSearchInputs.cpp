#include "cli/gridsearch/GridSearchInputs.h"

#include <system_error>

#include "core/FileDigest.h"
#include "core/FileReading.h"
#include "core/JsonParse.h"
#include "core/Utf8.h"
#include "learning/LearnDriver.h"

namespace koML {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> resolved(const fs::path& file) {
    std::error_code error;
    fs::path path = fs::canonical(file, error);
    if (error) return std::nullopt;
    return path;
}

rapidjson::Value textValue(const std::optional<std::string>& text, rapidjson::Document::AllocatorType& allocator) {
    return text ? rapidjson::Value(*text, allocator) : rapidjson::Value();
}

// The data-set settings document in the text, as the learn run reads it; none when it holds no JSON.
std::optional<rapidjson::Document> settingsDocument(const std::optional<std::string>& text) {
    rapidjson::Document settings;
    if (!text || json::parse(withoutByteOrderMark(*text), settings).IsError()) return std::nullopt;
    return settings;
}

bool holdsNull(const rapidjson::Value& value) {
    if (value.IsNull()) return true;
    if (value.IsObject()) {
        for (const auto& member : value.GetObject())
            if (holdsNull(member.value)) return true;
    }
    if (value.IsArray()) {
        for (const rapidjson::Value& element : value.GetArray())
            if (holdsNull(element)) return true;
    }
    return false;
}

} // namespace

std::string nameText(const std::string& path) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t length = path[at] == '%' ? 0 : utf8SequenceLength(path, at);
        if (length > 0) {
            text.append(path, at, length);
            at += length;
            continue;
        }
        const auto byte = static_cast<unsigned char>(path[at++]);
        text += '%';
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

std::vector<fs::path> namedInputsOf(const fs::path& datasetSettingsFile) {
    std::vector<fs::path> paths;
    const std::optional<rapidjson::Document> settings =
        settingsDocument(regularFileText(datasetSettingsFile, tLinks::follow));
    if (settings) {
        for (const tNamedInputFile& input : namedInputFiles(*settings, datasetSettingsFile)) paths.push_back(input.path);
    }
    return paths;
}

GridSearchInputs::GridSearchInputs(std::vector<fs::path> datasetSettingsFiles)
    : files(std::move(datasetSettingsFiles)) {}

rapidjson::Document GridSearchInputs::record() {
    rapidjson::Document record(rapidjson::kObjectType);
    auto& allocator = record.GetAllocator();
    rapidjson::Value entries(rapidjson::kArrayType);
    for (const fs::path& file : files) entries.PushBack(entry(file, allocator), allocator);
    record.AddMember("dataset-settings", entries, allocator);
    return record;
}

bool GridSearchInputs::complete(const rapidjson::Value& record) { return !holdsNull(record); }

rapidjson::Value GridSearchInputs::entry(const fs::path& file, rapidjson::Document::AllocatorType& allocator) {
    rapidjson::Value entry(rapidjson::kObjectType);
    const std::optional<fs::path> path = resolved(file);
    entry.AddMember("path", textValue(path ? std::optional(nameText(path->string())) : std::nullopt, allocator),
                    allocator);
    const std::optional<std::string> text = regularFileText(file, tLinks::follow);
    entry.AddMember("digest", textValue(text ? std::optional(textDigest(*text)) : std::nullopt, allocator),
                    allocator);
    const std::optional<rapidjson::Document> settings = settingsDocument(text);
    if (!settings) {
        entry.AddMember("inputs", rapidjson::Value(), allocator);
        return entry;
    }
    rapidjson::Value inputs(rapidjson::kObjectType);
    for (const tNamedInputFile& input : namedInputFiles(*settings, file))
        inputs.AddMember(rapidjson::Value(input.member, allocator), digestOf(input.path, allocator), allocator);
    entry.AddMember("inputs", inputs, allocator);
    return entry;
}

rapidjson::Value GridSearchInputs::digestOf(const fs::path& file, rapidjson::Document::AllocatorType& allocator) {
    const std::optional<fs::path> path = resolved(file);
    if (!path) return rapidjson::Value();
    const auto known = digests.find(path->string());
    if (known != digests.end()) return textValue(known->second, allocator);
    const std::optional<std::string> digest = fileDigest(*path);
    digests.emplace(path->string(), digest);
    return textValue(digest, allocator);
}

} // namespace koML
