/*
 * Checks a run's output paths before anything is written. Each path is first resolved to an
 * absolute, normalised form. It is then compared against the inputs, the other outputs and a model
 * folder, or checked for special side files. Any clash ends the program through
 * koTerminal::exitProgram, naming the path with control characters escaped.
 */
#include "core/OutputPaths.h"

#include "core/FileSystem.h"
#include "core/Terminal.h"

#include <algorithm>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace koML {

fs::path resolvedPath(const fs::path& path) {
    std::error_code error;
    // weakly_canonical resolves the links of the parts that exist. If either step reports an
    // error, the fallback is a lexical normalisation of the absolute path. A failure still yields
    // a comparable key with "." and ".." removed, though its links stay unresolved.
    fs::path result = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error) result = fs::absolute(path, error).lexically_normal();
    return result;
}

void refuseOverwrites(const std::vector<fs::path>& inputs, const std::vector<fs::path>& outputs) {
    std::map<fs::path, const fs::path*> inputSet;
    // Keys are resolved paths, so "data/../in.csv" and "in.csv" meet at one key; an input named
    // twice is simply kept once.
    for (const fs::path& input : inputs) inputSet.emplace(resolvedPath(input), &input);
    std::map<fs::path, const fs::path*> outputSet;
    for (const fs::path& output : outputs) {
        fs::path key = resolvedPath(output);
        if (inputSet.count(key) != 0)
            koTerminal::exitProgram("Refusing to overwrite the input file: " +
                                    koTerminal::escapeControl(output.string()));
        // emplace returns false when the resolved key is already taken, which catches two outputs
        // that name the same file with different spellings.
        if (!outputSet.emplace(key, &output).second)
            koTerminal::exitProgram("Two outputs of this run would be written to the same file: " +
                                    koTerminal::escapeControl(output.string()));
    }
}

void refuseSpecialSideFiles(const std::vector<fs::path>& files) {
    for (const fs::path& file : files) {
        std::error_code error;
        const fs::file_type type = fs::symlink_status(file, error).type();
        // symlink_status does not follow a link, so a link is judged, and refused, as itself. On
        // an error the type is none, and the file passes like a missing one.
        if (type == fs::file_type::not_found || type == fs::file_type::regular || type == fs::file_type::none) continue;
        koTerminal::exitProgram("Refusing to write " + koTerminal::escapeControl(file.string()) +
                                " beside the data file: it exists and is " + fileKindName(type) +
                                ", not a regular file; remove or rename it and run again.");
    }
}

bool liesInside(const fs::path& path, const fs::path& folder) {
    fs::path inside = folder;
    // A trailing separator leaves an empty last element, which no file path holds.
    if (!inside.empty() && inside.filename().empty()) inside = inside.parent_path();
    // Compares element by element. With folder /a/b (elements "/", "a", "b") and path /a/b/c (four
    // elements), the count is larger and the first three match, so the path lies inside. A path
    // equal to the folder has the same count and is not inside.
    const auto pathEnd = std::distance(path.begin(), path.end());
    const auto folderEnd = std::distance(inside.begin(), inside.end());
    return pathEnd > folderEnd && std::equal(inside.begin(), inside.end(), path.begin());
}

void refuseOutputInside(const fs::path& output, const fs::path& folder) {
    if (liesInside(resolvedPath(output), resolvedPath(folder)))
        koTerminal::exitProgram("Refusing to write into the model folder: " +
                                koTerminal::escapeControl(output.string()));
}

} // namespace koML
