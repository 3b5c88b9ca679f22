#pragma once

// What every model store shares about model folders and the files in them: the entries of a model
// folder, random file names, the failures of a save, the checked joining of paths read from model
// files and the full-precision loading of model files. The staged replacement of a model folder is
// ModelFolderStage's.

#include "core/FeatureTable.h"
#include "core/Json.h"
#include "core/Metadata.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace koML {

// The argument of the model readers: the model folder, the metadata that resolves the summary's
// "template" (it must outlive the model read, whose feature table points into it) and the parsed
// "summary.json" of that folder (unchanged while the reader runs).
struct tJsonToInput {
    const std::filesystem::path* modelFolder;
    const tMetadata* metadata;
    const rapidjson::Document* summary;
    // Read for prediction alone: a forest is read straight into its compiled form, without the
    // trees that explanations, verify and saving need.
    bool compiledOnly = false;
};

// The entries a model folder may hold; a folder with "summary.json" and nothing else than these
// is a model folder, which a new model may replace.
inline constexpr std::string_view metadataFileName = "metadata.json";
inline constexpr std::string_view summaryFileName = "summary.json";
inline constexpr std::string_view treeStoreName = "tree-store";
inline constexpr std::string_view classifierStoreName = "classifier-store";

// How deep sub-model folders may nest below a model folder. Written models nest one level; the
// bound keeps a damaged or crafted model from recursing without end.
inline constexpr unsigned maxSubModelDepth = 8;

// 16 characters of "0-9A-Za-z", drawn uniformly from the calling thread's random state: the names
// of tree files and sub-model folders.
std::string randomName();

// A failure while a model is written: the message the save ends with. The store's entry points
// catch it, remove what the failed save made and end the program with the message.
struct tModelStoreFailure {
    std::string message;
};
[[noreturn]] void throwModelStoreFailure(std::string message);
// "Could not <what>: <path>, errno:<number>" as a tModelStoreFailure.
[[noreturn]] void throwFileSystemFailure(std::string_view what, const std::filesystem::path& path, int error);

// Ends the program with file + ": " + what (a damaged model file).
[[noreturn]] void damagedModelFile(const std::string& file, const std::string& what);

// A path read from a model file (a tree entry's "path", a sub-model of "classifiers", read with
// json::pathMember or json::asPath, which refuse a NUL) joined below `folder`. It is appended to
// the folder as text, with a '/' between them unless the folder ends with one or the text begins
// with one, so a text that begins with '/' still names something below the folder ("m" and
// "/a.json" give "m/a.json"). Empty and "." segments are kept as written ("./a.json", "a//b.json"), but the text
// must hold some other segment and no ".." one, so that it always names something strictly inside
// the folder. Anything else ("", "/", ".", "./", "../a.json", "a/../b.json") ends the program with
//   file + ": \"" + member + "\" must be a relative path inside the model folder: " + relative
// A path that symbolic links lead out of the folder ends it with
//   file + ": \"" + member + "\" leads out of the model folder through a symbolic link: " + relative
std::filesystem::path resolveModelPath(const std::filesystem::path& folder, std::string_view relative,
                                       const std::string& file, std::string_view member);

// A file of fixed name in a model folder ("summary.json", "metadata.json"), which must stay inside
// the folder when symbolic links are followed; otherwise the program ends with
//   folder/name + " leads out of the model folder through a symbolic link."
// It must not be a special file either (refuseSpecialFile).
std::filesystem::path modelFolderFile(const std::filesystem::path& folder, std::string_view name);

// Every file a model folder names is read whole, so it must be a regular file: a FIFO would block
// the reading for ever and a device may never end. Ends the program, before the file is opened,
// when the path (links followed) is a FIFO, a device or a socket, with
//   "Could not open file: " + path + ": it is " + "a FIFO" (or "a character device", ...) + ", not a regular file."
// A missing file or a folder is left to the reader, which names it.
void refuseSpecialFile(const std::filesystem::path& path);

// Reads a model file (summary or tree file) with loadJson, its messages and its exact numbers
// (every stored double reads back as it was written), refusing a special file first
// (refuseSpecialFile).
rapidjson::Document loadModelJson(const std::filesystem::path& path);

// The "summary.json" of a model folder, read with loadModelJson. A summary has a fixed shape, so
// nesting deeper than a summary needs is refused (refuseDeepNesting).
rapidjson::Document loadModelSummary(const std::filesystem::path& folder);

// A number read from a model file as a float (weights, class weights, "f32" thresholds). A value
// beyond the float range ends the program with
//   file + ": \"" + member + "\" is beyond the range of a float: " + value
float modelFloat(double value, std::string_view member, const std::string& file);

// The feature table of a summary's "template" array: its names in order, each resolved in the
// metadata's feature map. A name the metadata lacks ends the program with
// "Unknown attribute: " + name; an element that is not a string, or an empty array, with a message
// naming `file`.
std::unique_ptr<tFeatureTable> readModelTemplate(const rapidjson::Value& names, const tMetadata& metadata,
                                                 const std::string& file);

// The texts as a JSON array of strings made with the allocator (a summary's "template").
rapidjson::Value stringArrayToJson(const std::vector<std::string>& texts,
                                   rapidjson::Document::AllocatorType& allocator);

// The display text of a path in messages (control characters escaped).
std::string pathText(const std::filesystem::path& path);

} // namespace koML
