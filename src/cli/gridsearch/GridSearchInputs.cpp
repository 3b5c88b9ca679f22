/*
 * Builds and compares the JSON records that tell whether a grid point's inputs are unchanged.
 * `current` reads each data-set settings file through its held folder and digests its text.
 * Through `entry`, it also digests each metadata and data file the file names, using the
 * `FileDigests` cache. `ofRun` builds the same shape from the digests the runs took as they read,
 * adding "roc-auc". `unchanged` compares a stored record's "dataset-settings" with the current
 * one. `nameText` makes paths storable as JSON text, and `namedInputsOf` lists named inputs read
 * by path, without held folders.
 */
#include "cli/gridsearch/GridSearchInputs.h"

#include <system_error>

#include "core/FileReading.h"
#include "core/JsonParse.h"
#include "core/Utf8.h"
#include "learning/LearnDriver.h"

namespace koML {

namespace fs = std::filesystem;

namespace {

// An absent text becomes JSON null, the value that makes `unchanged` refuse a record.
rapidjson::Value textValue(const std::optional<std::string>& text, rapidjson::Document::AllocatorType& allocator) {
    return text ? rapidjson::Value(*text, allocator) : rapidjson::Value();
}

rapidjson::Value pathValue(const std::optional<fs::path>& path, rapidjson::Document::AllocatorType& allocator) {
    return textValue(path ? std::optional(nameText(path->string())) : std::nullopt, allocator);
}

// The data-set settings document in the text, as the learn run reads it; none when it holds no JSON.
std::optional<rapidjson::Document> settingsDocument(const std::optional<std::string>& text) {
    rapidjson::Document settings;
    // The byte order mark is dropped before parsing; a text that is absent or fails to parse
    // yields no document.
    if (!text || json::parse(withoutByteOrderMark(*text), settings).IsError()) return std::nullopt;
    return settings;
}

// Walks object members and array elements recursively, so a null nested at any depth counts.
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
        // A '%' is always escaped, so "%" followed by two digits in the output only ever stands
        // for an escaped byte. A zero length escapes one byte and moves on by one, e.g. "a%b"
        // becomes "a%25b".
        const std::size_t length = path[at] == '%' ? 0 : utf8SequenceLength(path, at);
        if (length > 0) {
            text.append(path, at, length);
            at += length;
            continue;
        }
        // The high four bits pick the first digit and the low four the second: a lone byte 0xC3
        // gives "%C3".
        const auto byte = static_cast<unsigned char>(path[at++]);
        text += '%';
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

std::vector<fs::path> namedInputsOf(const fs::path& datasetSettingsFile) {
    std::vector<fs::path> paths;
    // An unreadable file, one that is no regular file, or a text that is no JSON gives an empty
    // list.
    const std::optional<rapidjson::Document> settings =
        settingsDocument(regularFileText(datasetSettingsFile, tLinks::follow));
    if (settings) {
        for (const tNamedInputFile& input : namedInputFiles(*settings, datasetSettingsFile)) paths.push_back(input.path);
    }
    return paths;
}

GridSearchInputs::GridSearchInputs(std::vector<fs::path> datasetSettingsFiles)
    : files(std::move(datasetSettingsFiles)) {}

rapidjson::Document GridSearchInputs::current(const std::vector<SettingsInputs>& folders) {
    rapidjson::Document record(rapidjson::kObjectType);
    auto& allocator = record.GetAllocator();
    rapidjson::Value entries(rapidjson::kArrayType);
    // `folders` must line up with `files`, index by index, and hold at least as many entries.
    for (std::size_t d = 0; d < files.size(); ++d) entries.PushBack(entry(files[d], folders[d], allocator), allocator);
    record.AddMember("dataset-settings", entries, allocator);
    return record;
}

rapidjson::Value GridSearchInputs::entry(const fs::path& file, const SettingsInputs& folder,
                                         rapidjson::Document::AllocatorType& allocator) {
    rapidjson::Value entry(rapidjson::kObjectType);
    const tInputFile settingsFile = folder.settingsFile(file);
    entry.AddMember("path", pathValue(resolvedInputPath(settingsFile), allocator), allocator);
    // Read through the held folder, as the run reads it; an unreadable file gets a null digest.
    const std::optional<std::string> text = regularFileText(settingsFile.folder, settingsFile.name, tLinks::follow);
    entry.AddMember("digest", textValue(text ? std::optional(textDigest(*text)) : std::nullopt, allocator),
                    allocator);
    const std::optional<rapidjson::Document> settings = settingsDocument(text);
    // With no JSON document there are no named inputs to list, so "inputs" is null and the point
    // never reads back.
    if (!settings) {
        entry.AddMember("inputs", rapidjson::Value(), allocator);
        return entry;
    }
    rapidjson::Value inputs(rapidjson::kObjectType);
    for (const tNamedInputFile& input : namedInputFiles(*settings, file)) {
        // A named file that does not resolve through its held folder gets a null digest.
        const std::optional<fs::path> path = resolvedInputPath(folder.file(input.path, input.inSettingsFolder));
        inputs.AddMember(rapidjson::Value(input.member, allocator),
                         textValue(path ? digests.of(*path) : std::nullopt, allocator), allocator);
    }
    entry.AddMember("inputs", inputs, allocator);
    return entry;
}

rapidjson::Document GridSearchInputs::ofRun(const std::vector<tRunRead>& read, bool computeAuc) {
    rapidjson::Document record(rapidjson::kObjectType);
    auto& allocator = record.GetAllocator();
    record.AddMember("roc-auc", computeAuc, allocator);
    rapidjson::Value entries(rapidjson::kArrayType);
    for (const tRunRead& run : read) {
        rapidjson::Value entry(rapidjson::kObjectType);
        entry.AddMember("path", pathValue(run.resolved, allocator), allocator);
        entry.AddMember("digest", rapidjson::Value(run.settingsDigest, allocator), allocator);
        rapidjson::Value inputs(rapidjson::kObjectType);
        for (const auto& [member, digest] : run.inputDigests)
            inputs.AddMember(rapidjson::Value(member, allocator), rapidjson::Value(digest, allocator), allocator);
        entry.AddMember("inputs", inputs, allocator);
        entries.PushBack(entry, allocator);
    }
    record.AddMember("dataset-settings", entries, allocator);
    return record;
}

bool GridSearchInputs::unchanged(const rapidjson::Value& stored, const rapidjson::Value& current, bool needsAuc) {
    // A stored record that is no object, or current inputs holding any null, never reads back.
    if (!stored.IsObject() || holdsNull(current)) return false;
    const rapidjson::Value* rocAuc = json::findMember(stored, "roc-auc");
    const rapidjson::Value* entries = json::findMember(stored, "dataset-settings");
    // A search needing ROC-AUC accepts only a stored true; a search without that need accepts
    // either value.
    if (rocAuc == nullptr || !rocAuc->IsBool() || (needsAuc && !rocAuc->GetBool())) return false;
    // The arrays must match element by element, so the data-set settings files must come in the
    // same order and count.
    return entries != nullptr && *entries == current["dataset-settings"];
}

} // namespace koML
