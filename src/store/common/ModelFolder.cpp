/*
 * Implements the helpers that the model stores share: random entry names, the failure a save
 * throws, and the checks that paths and numbers read from a model must pass. A path from a model
 * file is checked twice: once as text (some real segment, no "..") and once with symbolic links
 * resolved. Fixed-name files are also refused when they are FIFOs, devices or sockets. Errors
 * while reading end the program with the file named. Errors while writing throw tModelStoreFailure
 * so that the store can remove what it made.
 */
#include "store/common/ModelFolder.h"

#include "core/FileSystem.h"
#include "core/JsonFile.h"
#include "core/Numbers.h"
#include "core/OutputPaths.h"
#include "core/Random.h"
#include "core/Terminal.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>
#include <sys/stat.h>

namespace koML {

namespace fs = std::filesystem;

std::string randomName() {
    static constexpr std::string_view alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    constexpr std::uint64_t size = alphabet.size();
    // 2^64 mod 62: products whose low word falls below it would favour some characters.
    constexpr std::uint64_t rejectBelow = (0 - size) % size;
    std::string name;
    name.reserve(16);
    for (int i = 0; i < 16; ++i) {
        unsigned __int128 product;
        do {
            // The high word of the 128-bit product lies in 0..61 and picks the character.
            // Rejecting the 16 smallest low words leaves every character with the same number of
            // accepted draws.
            product = static_cast<unsigned __int128>(randomEngine()()) * size;
        } while (static_cast<std::uint64_t>(product) < rejectBelow);
        name.push_back(alphabet[static_cast<std::size_t>(product >> 64)]);
    }
    return name;
}

void throwModelStoreFailure(std::string message) { throw tModelStoreFailure{std::move(message)}; }

void throwFileSystemFailure(std::string_view what, const fs::path& path, int error) {
    throwModelStoreFailure("Could not " + std::string(what) + ": " + pathText(path) + ", errno:" +
                           std::to_string(error));
}

float modelFloat(double value, std::string_view member, const std::string& file) {
    // Only finite values that withinFloatRange rejects end the program; a finite value within
    // range is narrowed by the cast below.
    if (std::isfinite(value) && !withinFloatRange(value))
        koTerminal::exitProgram(koTerminal::escapeControl(file) + ": \"" + std::string(member) +
                                "\" is beyond the range of a float: " + json::toJsonString(rapidjson::Value(value)));
    return static_cast<float>(value);
}

std::unique_ptr<tFeatureTable> readModelTemplate(const rapidjson::Value& names, const tMetadata& metadata,
                                                 const std::string& file) {
    // The type check ends the program before Empty or Size is called on something that is not an
    // array.
    json::asArray(names, "template", file);
    // A model of no feature would take nothing from the data rows it predicts.
    if (names.Empty()) damagedModelFile(file, "\"template\" lists no input feature; a model needs at least one.");
    auto table = std::make_unique<tFeatureTable>();
    table->names.reserve(names.Size());
    table->attributes.reserve(names.Size());
    for (rapidjson::SizeType i = 0; i < names.Size(); ++i) {
        std::string name = json::asString(names[i], "template", file);
        // Each name must be found in the metadata; a name listed twice is not refused and simply
        // gets two entries.
        const auto found = metadata.featureMap.find(name);
        if (found == metadata.featureMap.end())
            koTerminal::exitProgram("Unknown attribute: " + koTerminal::escapeControl(name));
        // attributes and names grow together, so entry i of each belongs to template element i.
        table->attributes.push_back(found->second);
        table->names.push_back(std::move(name));
    }
    return table;
}

rapidjson::Value stringArrayToJson(const std::vector<std::string>& texts,
                                   rapidjson::Document::AllocatorType& allocator) {
    rapidjson::Value array(rapidjson::kArrayType);
    // The vector size is cast to rapidjson's SizeType so that the array can be sized once before
    // it is filled.
    array.Reserve(static_cast<rapidjson::SizeType>(texts.size()), allocator);
    for (const std::string& text : texts)
        array.PushBack(rapidjson::Value(text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator),
                       allocator);
    return array;
}

std::string pathText(const fs::path& path) { return koTerminal::escapeControl(path.string()); }

fs::path resolveModelPath(const fs::path& folder, std::string_view relative, const std::string& file,
                          std::string_view member) {
    // Leading separators are appended below the folder, never taken as the root. Empty and "."
    // segments stay where they are ("./a.json", "a//b.json"); what counts is that some segment
    // names an entry of the folder and none climbs out of it.
    bool namesEntry = false;
    bool climbs = false;
    // The bound is inclusive, so a trailing '/' yields a final empty segment and "" yields one
    // empty segment. This is why "" and "/" name no entry, while "a/../b.json" sets climbs.
    for (std::size_t start = 0; start <= relative.size();) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        const std::string_view segment = relative.substr(start, end - start);
        climbs = climbs || segment == "..";
        namesEntry = namesEntry || (!segment.empty() && segment != ".");
        start = end + 1;
    }
    if (!namesEntry || climbs)
        koTerminal::exitProgram(koTerminal::escapeControl(file) + ": \"" + std::string(member) +
                                "\" must be a relative path inside the model folder: " +
                                koTerminal::escapeControl(relative));
    // Joined as text: "m" and "/a.json" give "m/a.json", "m/" and "/a.json" give "m//a.json".
    // An empty folder is the working folder, never the root.
    std::string joined = folder.empty() ? std::string(".") : folder.string();
    // Both texts are non-empty here: relative holds at least one named segment and the folder text
    // is at least ".", so back() and front() are defined.
    if (joined.back() != '/' && relative.front() != '/') joined += '/';
    joined += relative;
    const fs::path path(joined);
    // Both sides are resolved before they are compared, so a link inside the folder that points
    // elsewhere is refused even though its text passed the segment check.
    if (!liesInside(resolvedPath(path), resolvedPath(folder)))
        koTerminal::exitProgram(koTerminal::escapeControl(file) + ": \"" + std::string(member) +
                                "\" leads out of the model folder through a symbolic link: " +
                                koTerminal::escapeControl(relative));
    return path;
}

fs::path modelFolderFile(const fs::path& folder, std::string_view name) {
    // The name is a fixed entry name, so only a symbolic link can lead the path out of the folder.
    const fs::path path = folder / name;
    if (!liesInside(resolvedPath(path), resolvedPath(folder)))
        koTerminal::exitProgram(pathText(path) + " leads out of the model folder through a symbolic link.");
    // The link check runs first, so a link out of the folder is reported as such even when its
    // target is also a special file.
    refuseSpecialFile(path);
    return path;
}

void refuseSpecialFile(const fs::path& path) {
    std::error_code error;
    // The error is ignored on purpose: a path whose status cannot be read reports none or
    // not_found and passes, which leaves the failure to the reader, where it is named.
    const fs::file_type type = fs::status(path, error).type();
    // Every other type that status reports, such as a FIFO, a block or character device, a socket
    // or an unknown type, reaches the message below.
    if (type == fs::file_type::not_found || type == fs::file_type::none || type == fs::file_type::regular ||
        type == fs::file_type::directory)
        return;
    koTerminal::exitProgram("Could not open file: " + pathText(path) + ": it is " + fileKindName(type) +
                            ", not a regular file.");
}

rapidjson::Document loadModelJson(const fs::path& path) {
    // The check runs before loadJson opens the file, because opening a FIFO could block.
    refuseSpecialFile(path);
    return loadJson(path);
}

rapidjson::Document loadModelSummary(const fs::path& folder) {
    const fs::path path = modelFolderFile(folder, summaryFileName);
    rapidjson::Document summary = loadModelJson(path);
    // The depth check runs only after the whole summary has been parsed.
    refuseDeepNesting(summary, path);
    return summary;
}

void damagedModelFile(const std::string& file, const std::string& what) {
    // Control characters in the file name are escaped before the name is shown in the message.
    koTerminal::exitProgram(koTerminal::escapeControl(file) + ": " + what);
}

} // namespace koML
