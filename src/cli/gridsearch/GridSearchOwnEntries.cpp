#include "cli/gridsearch/GridSearchOwnEntries.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/gridsearch/GridPointFolder.h"
#include "cli/gridsearch/GridSearchExperiment.h"
#include "cli/gridsearch/GridSearchInputs.h"
#include "cli/gridsearch/GridSearchTables.h"
#include "core/FileSystem.h"
#include "core/FolderLock.h"
#include "core/OwnEntries.h"
#include "core/Terminal.h"
#include "learning/LearnDriver.h"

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

// The inputs of a search by the entries that writing over would destroy: each input's own entry
// (any spelling of it, a hard link) and the file it leads to when it is a link. Judged once, before
// the search's own entries are compared with them.
class InputEntries {
public:
    explicit InputEntries(const std::vector<fs::path>& inputs) {
        for (const fs::path& input : inputs) {
            for (const bool followLink : {false, true})
                if (const auto entry = identity(input, followLink)) entries.push_back({*entry, &input});
        }
    }

    // The input that writing `written` would destroy (replacing what stands there, never following
    // a link at it), or nullptr.
    const fs::path* replacedBy(const fs::path& written) const {
        const auto entry = identity(written, false);
        for (const auto& [id, input] : entries)
            if (entry == id) return input;
        return nullptr;
    }

private:
    std::vector<std::pair<std::pair<dev_t, ino_t>, const fs::path*>> entries;
};

// Calls `visit` with every file and folder of the search's own that it may meet (the summary,
// each "testSettings.json", the benchmark folder and its copy, each point's folder and files),
// with its kind and what stands there. What lies inside a folder of the search's own is visited
// only when that folder is a real one: anything else there is replaced, and nothing inside it
// touched.
template <class Visit>
void forEachOwnEntry(const tGridSearchPaths& search, Visit visit) {
    const auto at = [&](const fs::path& path, tOwnKind kind) {
        const tOwnEntry entry = judgeOwnEntry(path, kind);
        visit(path, kind, entry);
        return entry;
    };
    at(summaryTable(search.gridFile), tOwnKind::file);
    for (const fs::path& datasetSettingsFile : search.datasetSettingsFiles)
        at(testSettingsPath(datasetSettingsFile), tOwnKind::file);
    const fs::path copy = experimentSettingsCopy(std::nullopt);
    if (at(copy.parent_path(), tOwnKind::folder) == tOwnEntry::fit) at(copy, tOwnKind::file);
    for (std::uint64_t k = 1; k <= search.points; ++k) {
        const tPointPaths point = pointPaths(search.output, k);
        if (at(point.folder, tOwnKind::folder) != tOwnEntry::fit) continue;
        for (const fs::path* file : {&point.settings, &point.record, &point.table}) at(*file, tOwnKind::file);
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

const OwnFolder& held(const OwnFolder& folder, const char* role) {
    if (holdFolderLock(folder.descriptor()) != tFolderLock::busy) return folder;
    const fs::path path = folder.path().empty() ? fs::path(".") : folder.path();
    koTerminal::exitProgram("Another grid search is using the folder " + shown(path) + " (" + role +
                            "); wait until it ends.");
}

std::vector<SettingsInputs> heldDatasetSettingsFolders(const std::vector<fs::path>& datasetSettingsFiles,
                                                       HeldFolders& heldFolders) {
    std::vector<SettingsInputs> folders = openDatasetSettingsFolders(datasetSettingsFiles, heldFolders);
    for (const SettingsInputs& folder : folders) held(folder.folder(), "where this search writes testSettings.json");
    return folders;
}

// The files a point may hold open at once besides the folders held for the whole search: the
// output folder, "benchmark", the point's folder, and the few files read or written at a time.
constexpr int pointDescriptors = 6;

// Whether the process may make, rename and remove entries in the folder at `path` (relative to
// `folder`, a descriptor or AT_FDCWD); the reason why not, as the system words it, otherwise.
std::optional<std::string> unwritable(int folder, const fs::path& path) {
    if (::faccessat(folder, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return std::nullopt;
    return std::string(std::strerror(errno));
}

void refuseUnwritable(int folder, const fs::path& path, const fs::path& named, const std::string& role) {
    const std::optional<std::string> reason = unwritable(folder, path);
    if (!reason) return;
    koTerminal::exitProgram("The grid search cannot write into the folder " + shown(named) + " (" + role + "): " +
                            *reason + ".");
}

void refuseUnwritable(const OwnFolder& folder, const std::string& role) {
    refuseUnwritable(folder.descriptor(), ".", folder.path().empty() ? fs::path(".") : folder.path(), role);
}

// The folder that receives the output folder: the output folder itself when it stands, or else
// the nearest folder above it that stands, where its missing folders are made. (A file that stands
// in the way is left to the making of the folder, which names it.)
std::pair<fs::path, bool> outputReceiver(const fs::path& output) {
    std::error_code error;
    fs::path folder = output;
    while (!folder.empty() && !fs::exists(folder, error)) folder = folder.parent_path();
    return {folder.empty() ? fs::path(".") : folder, folder == output};
}

// The points that run write into their folders, and make in the output folder those that are no
// folders yet (or, with no output folder yet, the output folder where it is made).
void refuseUnwritablePoints(const fs::path& outputPath, const std::vector<std::uint64_t>& running) {
    const auto [receiver, isOutput] = outputReceiver(outputPath);
    std::error_code error;
    if (!fs::is_directory(receiver, error)) return;
    if (!isOutput) {
        refuseUnwritable(AT_FDCWD, receiver, receiver, "where the output folder " + shown(outputPath) + " is made");
        return;
    }
    const OwnFolder output = OwnFolder::open(outputPath);
    bool makesFolders = false;
    for (const std::uint64_t k : running) {
        const fs::path folder = pointPaths(outputPath, k).folder;
        const std::string name = folder.filename().string();
        if (output.judge(name, tOwnKind::folder) != tOwnEntry::fit) makesFolders = true;
        else refuseUnwritable(output.descriptor(), name, folder, "the folder of grid point " + std::to_string(k));
    }
    if (makesFolders) refuseUnwritable(output, "the output folder");
}

} // namespace

void refuseUnfitOwnEntries(const tGridSearchPaths& search) {
    std::vector<fs::path> inputPaths = search.datasetSettingsFiles;
    inputPaths.push_back(search.gridFile);
    for (const fs::path& datasetSettingsFile : search.datasetSettingsFiles) {
        for (const fs::path& named : namedInputsOf(datasetSettingsFile)) inputPaths.push_back(named);
    }
    const InputEntries inputs(inputPaths);
    const fs::path summary = summaryTable(search.gridFile);
    const auto summaryFolderId = identity(summaryFolder(search.gridFile), true);
    std::optional<fs::path> pointOfSummary; // the folder of the point whose table the summary would be
    refuseOutputAtOwnPath(search.output, summary);
    for (const fs::path& datasetSettingsFile : search.datasetSettingsFiles)
        refuseOutputAtOwnPath(search.output, testSettingsPath(datasetSettingsFile));
    refuseOutputAtOwnPath(search.output, experimentSettingsCopy(std::nullopt).parent_path());
    forEachOwnEntry(search, [&](const fs::path& path, tOwnKind kind, tOwnEntry entry) {
        if (entry == tOwnEntry::absent) return;
        if (kind == tOwnKind::folder && entry == tOwnEntry::fit) {
            // Only a point's folder can hold the grid file: its table and the summary would be one file.
            if (summaryFolderId && identity(path, false) == summaryFolderId) pointOfSummary = path;
            return;
        }
        refuseUnreplaceable(path, entry, "the grid search");
        if (const fs::path* input = inputs.replacedBy(path)) refuseOverwriting(*input, path);
    });
    if (pointOfSummary)
        koTerminal::exitProgram("The grid search would write its summary " + shown(summary) +
                                " over a point's table; move the grid file out of the folder " +
                                shown(*pointOfSummary) + ".");
}

GridSearchFolders::GridSearchFolders(const tGridSearchPaths& search)
    : summaryFolder(OwnFolder::open(koML::summaryFolder(search.gridFile))),
      datasetFolders(heldDatasetSettingsFolders(search.datasetSettingsFiles, heldFolders)) {}

void GridSearchFolders::makeOutput(const fs::path& output) {
    createFolder(output);
    outputFolder.emplace(held(OwnFolder::open(output), "this search's output folder"));
}

void GridSearchFolders::refuseTooFewDescriptors() const {
    std::vector<int> spare;
    int error = 0;
    while (spare.size() < pointDescriptors) {
        const int descriptor = ::fcntl(summaryFolder.descriptor(), F_DUPFD_CLOEXEC, 0);
        if (descriptor < 0) {
            error = errno;
            break;
        }
        spare.push_back(descriptor);
    }
    for (const int descriptor : spare) ::close(descriptor);
    if (!noFileLeft(error)) return;
    koTerminal::exitProgram("The grid search holds " + std::to_string(heldFolders.size() + 1) +
                            " folders open until it ends, and a point needs " + std::to_string(pointDescriptors) +
                            " more open files, more than the process may open " + fileLimitAdvice(error, true));
}

void GridSearchFolders::refuseUnwritable(const tGridSearchPaths& search, const std::vector<std::uint64_t>& running) const {
    if (search.points == 0) return;
    // The summary is written when there are rows, and an earlier one is removed at the first point.
    if (!search.datasetSettingsFiles.empty() || summaryFolder.judge(tableName, tOwnKind::file) != tOwnEntry::absent)
        koML::refuseUnwritable(summaryFolder, "where the summary results.csv is written, beside the grid file");
    if (running.empty()) return;
    for (std::size_t d = 0; d < datasetFolders.size(); ++d)
        koML::refuseUnwritable(datasetFolders[d].folder(), "where testSettings.json is written, beside " +
                                                               shown(search.datasetSettingsFiles[d]));
    refuseUnwritablePoints(search.output, running);
    const OwnFolder working = OwnFolder::open(fs::path());
    if (working.judge(benchmarkName, tOwnKind::folder) == tOwnEntry::fit)
        koML::refuseUnwritable(working.descriptor(), benchmarkName, benchmarkName,
                               "where the learner settings of each point are copied");
    else koML::refuseUnwritable(working, "the working directory, where the folder benchmark is made");
}

const OwnFolder& GridSearchFolders::benchmark() {
    if (!benchmarkFolder) benchmarkFolder = OwnFolder::open(fs::path()).ownFolder(benchmarkName);
    return *benchmarkFolder;
}

} // namespace koML
