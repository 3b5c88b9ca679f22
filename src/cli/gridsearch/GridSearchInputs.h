#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Json.h"

namespace koML {

// Everything the points of a grid search learn from, as a record that a finished point keeps
// ("dataset-settings.json") and that a resumed search compares with the inputs as they are now:
//   {"dataset-settings": [{"path": the data-set settings file, resolved (links, "." and ".."),
//                          "digest": the digest of its text,
//                          "inputs": {"metadata-file": digest, "training-dataset": digest,
//                                     "testing-dataset": digest (train-and-test only)}}, ...]}
// A point is the same point when the record is equal: the same files, however they are spelled
// on the command line, holding the same text, naming a metadata file and data files of the same
// bytes. A value that cannot be had (a file missing, unreadable or no regular file; a text that
// is no JSON) is null, and a record holding a null never counts as unchanged.
// Paths are written as names: every byte of a well-formed UTF-8 sequence as it is, any other byte
// and "%" as "%" and two hexadecimal digits, so any name the file system allows reads back as
// itself in a JSON file.
// The data-set settings files are read anew for every record (they are small, and a point keeps
// the text it ran from); the metadata and data files are digested once per search.
class GridSearchInputs {
public:
    explicit GridSearchInputs(std::vector<std::filesystem::path> datasetSettingsFiles);

    rapidjson::Document record();

    // Whether the record holds no null: every input could be read.
    static bool complete(const rapidjson::Value& record);

private:
    rapidjson::Value entry(const std::filesystem::path& file, rapidjson::Document::AllocatorType& allocator);
    rapidjson::Value digestOf(const std::filesystem::path& file, rapidjson::Document::AllocatorType& allocator);

    std::vector<std::filesystem::path> files;
    std::map<std::string, std::optional<std::string>> digests; // by resolved path
};

// The metadata and data files that a data-set settings file names, as a learn run from it reads
// them; none when the file cannot be read or holds no JSON object (its run reports that).
std::vector<std::filesystem::path> namedInputsOf(const std::filesystem::path& datasetSettingsFile);

// The path as a name that any JSON file can hold (see GridSearchInputs).
std::string nameText(const std::string& path);

} // namespace koML
