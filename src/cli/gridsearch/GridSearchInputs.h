#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/FileDigest.h"
#include "core/HeldFolders.h"
#include "core/Json.h"

namespace koML {

// What one learn run of a grid point read: the data-set settings file, resolved (links, "." and
// "..") through the folder that the run read it in, where that folder stands once the run has
// ended; the digest of the text that the point's experiment read from it, and the digests of the
// metadata and data files as the learn run read them, by the member that names each.
struct tRunRead {
    std::optional<std::filesystem::path> resolved;
    std::string settingsDigest;
    std::vector<std::pair<std::string, std::string>> inputDigests;
};

// Everything the points of a grid search learn from, as a record that a finished point keeps
// ("dataset-settings.json") and that a resumed search compares with the inputs as they are now:
//   {"roc-auc": whether the point's runs computed ROC-AUC,
//    "dataset-settings": [{"path": the data-set settings file, resolved,
//                          "digest": the digest of its text,
//                          "inputs": {"metadata-file": digest, "training-dataset": digest,
//                                     "testing-dataset": digest (train-and-test only)}}, ...]}
// A point's record states what its runs read, digested as they read it: a file changed while a
// point learns and put back afterwards does not pass for what the point learnt from.
// A point is read back when its inputs are the same: the same files, however they are spelled on
// the command line, holding the same text, naming a metadata file and data files of the same
// bytes; and when it computed ROC-AUC if the search needs it (a search without ROC-AUC may read
// back a point that has it; a regression search never needs it). A value that cannot be had (a file missing, unreadable or no regular
// file; a text that is no JSON) is null, and inputs holding a null never count as unchanged.
// Paths are written as names: every byte of a well-formed UTF-8 sequence as it is, any other byte
// and "%" as "%" and two hexadecimal digits, so any name the file system allows reads back as
// itself in a JSON file.
class GridSearchInputs {
public:
    explicit GridSearchInputs(std::vector<std::filesystem::path> datasetSettingsFiles);

    // The inputs as they are now, {"dataset-settings": [...]}, read as the runs read them: through
    // the folders held open (`folders`, one for each data-set settings file, core/HeldFolders.h).
    // The data-set settings files are read anew each time (they are small); a metadata or data
    // file only when it may have changed since it was last digested (core/FileDigest.h,
    // FileDigests).
    rapidjson::Document current(const std::vector<SettingsInputs>& folders);

    // The record of a point that ran: what its runs read, and whether they computed ROC-AUC.
    static rapidjson::Document ofRun(const std::vector<tRunRead>& read, bool computeAuc);

    // Whether a point whose record is `stored` may be read back, its inputs being `current` now,
    // by a search that needs ROC-AUC (a classification search that computes it) or not.
    static bool unchanged(const rapidjson::Value& stored, const rapidjson::Value& current, bool needsAuc);

private:
    rapidjson::Value entry(const std::filesystem::path& file, const SettingsInputs& folder,
                           rapidjson::Document::AllocatorType& allocator);

    std::vector<std::filesystem::path> files;
    FileDigests digests;
};

// The metadata and data files that a data-set settings file names, as a learn run from it reads
// them; none when the file cannot be read or holds no JSON object (its run reports that).
std::vector<std::filesystem::path> namedInputsOf(const std::filesystem::path& datasetSettingsFile);

// The path as a name that any JSON file can hold (see GridSearchInputs).
std::string nameText(const std::string& path);

} // namespace koML
