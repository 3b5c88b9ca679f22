#pragma once

// The "tree-store" of a forest model: one compact JSON file per tree, named by 16 random
// characters, and the summary's "trees" array of {"weight", "path"} entries that lists them.
// The tree files are written and read in parallel, one task per tree; what a tree file holds is
// the caller's (classification or regression nodes).

#include "core/JsonFile.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace koML {

// The compact JSON writer a tree file is emitted into.
using tTreeFileWriter = rapidjson::Writer<JsonFileStream>;

// One entry of "trees": the tree's weight and its file, relative to the model folder
// ("tree-store/" + 16 characters + ".json").
struct tTreeEntry {
    float weight = 0.0f;
    std::string path;
};

struct tTreeStoreWriting {
    const std::filesystem::path& folder;      // where the model is being written
    const std::filesystem::path& shownFolder; // the model folder as messages name it
    unsigned concurrency;                     // task-arena concurrency of the loop: 1 or 16
    bool verbose;                             // a progress bar over the trees
};

// Emits tree i into the writer; false when a number is NaN or infinite.
using tTreeEmitter = std::function<bool(std::size_t index, tTreeFileWriter& writer)>;

// Creates the empty "tree-store" folder and writes one file per tree, each whole or not at all.
// Returns one entry per tree, entry i for tree i. A NaN or infinite weight or tree number raises
// tModelStoreFailure("Could not write a NaN or infinite number to JSON file: " + file).
std::vector<tTreeEntry> writeTreeStore(const tTreeStoreWriting& writing, const std::vector<float>& weights,
                                       const tTreeEmitter& emitTree);

// The "trees" array of the summary, built with its allocator, entries in order.
rapidjson::Value treeEntriesToJson(const std::vector<tTreeEntry>& entries,
                                   rapidjson::Document::AllocatorType& allocator);

// A checked entry of a summary's "trees": the weight and the tree file's path.
struct tTreeFile {
    float weight = 0.0f;
    std::filesystem::path file;
};

// Reads and checks the summary's "trees" array: an array of objects, each with a number "weight"
// within the float range (an entry without "weight" weighs 0) and a string "path" joined below
// the model folder by resolveModelPath, and at least one entry. Failures end the program with a
// message naming `summaryFile`.
std::vector<tTreeFile> readTreeEntries(const std::filesystem::path& folder, const rapidjson::Value& summary,
                                       const std::string& summaryFile);

// Receives the parsed root of tree file i and the file's path (for messages).
using tTreeReader = std::function<void(std::size_t index, const rapidjson::Value& root, const std::string& file)>;

// Loads the tree files in parallel (task-arena concurrency 1 or 16) at full precision and hands each
// root to `readTree`; a progress bar over the files when verbose.
void readTreeFiles(const std::vector<tTreeFile>& files, unsigned concurrency, bool verbose,
                   const tTreeReader& readTree);

} // namespace koML
