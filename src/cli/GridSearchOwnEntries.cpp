#include "cli/GridSearchOwnEntries.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>

#include <sys/stat.h>

#include "cli/GridPointFolder.h"
#include "cli/GridSearchExperiment.h"
#include "cli/GridSearchInputs.h"
#include "cli/GridSearchTables.h"
#include "core/FolderLock.h"
#include "core/OwnEntries.h"
#include "core/Terminal.h"

namespace koML {

namespace fs = std::filesystem;

namespace {

std::string shown(const fs::path& path) { return koTerminal::escapeControl(path.string()); }

std::optional<std::pair<dev_t, ino_t>> identity(const fs::path& path, bool followLink) {
    struct stat status {};
    const fs::path named = path.empty() ? fs::path(".") : path;
    if ((followLink ? ::stat(named.c_str(), &status) : ::lstat(named.c_str(), &status)) != 0) return std::nullopt;
    return std::pair{status.st_dev, status.st_ino};
}

// Whether writing `written` (replacing what stands there, never following a link at it) would
// destroy the input: the entry at `written` is the input's own entry, spelled another way or a
// hard link, or the file that the input (a link, say) leads to.
bool replacesInput(const fs::path& written, const fs::path& input) {
    const auto entry = identity(written, false);
    return entry && (entry == identity(input, false) || entry == identity(input, true));
}

// Calls `visit` with every file and folder of the search's own that it may meet (the summary,
// each "testSettings.json", the benchmark folder and its copy, each point's folder and files),
// with its kind and, for a file inside a folder of the search's own, that folder.
template <class Visit>
void forEachOwnEntry(const tGridSearchPaths& search, Visit visit) {
    const fs::path none;
    visit(summaryTable(search.gridFile), tOwnKind::file, none);
    for (const fs::path& datasetSettingsFile : search.datasetSettingsFiles)
        visit(testSettingsPath(datasetSettingsFile), tOwnKind::file, none);
    const fs::path copy = experimentSettingsCopy(std::nullopt);
    visit(copy.parent_path(), tOwnKind::folder, none);
    visit(copy, tOwnKind::file, copy.parent_path());
    for (std::uint64_t k = 1; k <= search.points; ++k) {
        const GridPointFolder point(search.output, k);
        visit(point.folder(), tOwnKind::folder, none);
        for (const fs::path* file : {&point.settingsFile(), &point.recordFile(), &point.table()})
            visit(*file, tOwnKind::file, point.folder());
    }
}

[[noreturn]] void refuseOverwriting(const fs::path& input, const fs::path& written) {
    std::string message = "The grid search would overwrite its input file " + shown(input);
    if (written.string() != input.string()) message += " (written as " + shown(written) + ")";
    koTerminal::exitProgram(message + "; rename or move it.");
}

// The names of the path, without the empty one that a trailing "/" leaves.
std::vector<fs::path> names(const fs::path& path) {
    std::vector<fs::path> parts;
    for (const fs::path& part : path)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// Whether `inner` is `outer` or lies inside it, name by name.
bool within(const fs::path& inner, const fs::path& outer) {
    const std::vector<fs::path> in = names(inner), out = names(outer);
    return out.size() <= in.size() && std::equal(out.begin(), out.end(), in.begin());
}

// The output folder as it is spelled and as it resolves (it is the user's: its links are followed).
std::vector<fs::path> outputForms(const fs::path& output) {
    std::error_code error;
    const fs::path absolute = fs::absolute(output.empty() ? fs::path(".") : output, error).lexically_normal();
    std::vector<fs::path> forms{absolute};
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    if (!error) forms.push_back(resolved);
    return forms;
}

// A path of the search's own as spelled and with the folders above it resolved (a link at the path
// itself is its own entry, not followed).
std::vector<fs::path> ownForms(const fs::path& own) {
    std::error_code error;
    const fs::path absolute = fs::absolute(own, error).lexically_normal();
    std::vector<fs::path> forms{absolute};
    const fs::path folder = fs::weakly_canonical(absolute.parent_path(), error);
    if (!error) forms.push_back(folder / absolute.filename());
    return forms;
}

void refuseOutputAtOwnPath(const fs::path& output, const fs::path& own) {
    for (const fs::path& outputForm : outputForms(output)) {
        for (const fs::path& ownForm : ownForms(own)) {
            if (!within(outputForm, ownForm)) continue;
            koTerminal::exitProgram("The output folder " + shown(output) + " lies at or inside " + shown(own) +
                                    ", which the grid search writes itself; choose another output folder.");
        }
    }
}

void holdFolder(const fs::path& folder, const char* role) {
    const fs::path path = folder.empty() ? fs::path(".") : folder;
    if (holdFolderLock(path) != tFolderLock::busy) return;
    koTerminal::exitProgram("Another grid search is using the folder " + shown(path) + " (" + role +
                            "); wait until it ends.");
}

} // namespace

void refuseUnfitOwnEntries(const tGridSearchPaths& search) {
    std::vector<fs::path> inputs = search.datasetSettingsFiles;
    inputs.push_back(search.gridFile);
    for (const fs::path& datasetSettingsFile : search.datasetSettingsFiles) {
        for (const fs::path& named : namedInputsOf(datasetSettingsFile)) inputs.push_back(named);
    }
    const fs::path summary = summaryTable(search.gridFile);
    const auto summaryFolderId = identity(summaryFolder(search.gridFile), true);
    std::optional<fs::path> pointOfSummary; // the folder of the point whose table the summary would be
    refuseOutputAtOwnPath(search.output, summary);
    for (const fs::path& datasetSettingsFile : search.datasetSettingsFiles)
        refuseOutputAtOwnPath(search.output, testSettingsPath(datasetSettingsFile));
    refuseOutputAtOwnPath(search.output, experimentSettingsCopy(std::nullopt).parent_path());
    forEachOwnEntry(search, [&](const fs::path& path, tOwnKind kind, const fs::path& ownFolder) {
        if (!ownFolder.empty() && judgeOwnEntry(ownFolder, tOwnKind::folder) != tOwnEntry::fit) return;
        const tOwnEntry entry = judgeOwnEntry(path, kind);
        if (entry == tOwnEntry::absent) return;
        if (kind == tOwnKind::folder && entry == tOwnEntry::fit) {
            // Only a point's folder can hold the grid file: its table and the summary would be one file.
            if (summaryFolderId && identity(path, false) == summaryFolderId) pointOfSummary = path;
            return;
        }
        refuseUnreplaceable(path, kind, "the grid search");
        for (const fs::path& input : inputs) {
            if (replacesInput(path, input)) refuseOverwriting(input, path);
        }
    });
    if (pointOfSummary)
        koTerminal::exitProgram("The grid search would write its summary " + shown(summary) +
                                " over a point's table; move the grid file out of the folder " +
                                shown(*pointOfSummary) + ".");
}

void holdTestSettingsFolders(const std::vector<fs::path>& datasetSettingsFiles) {
    for (const fs::path& datasetSettingsFile : datasetSettingsFiles)
        holdFolder(testSettingsPath(datasetSettingsFile).parent_path(), "where this search writes testSettings.json");
}

void holdOutputFolder(const fs::path& output) { holdFolder(output, "this search's output folder"); }

} // namespace koML
