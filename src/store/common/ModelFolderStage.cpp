#include "store/common/ModelFolderStage.h"

#include "core/FileSystem.h"
#include "core/Temporaries.h"
#include "core/Terminal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace koML {

namespace fs = std::filesystem;

namespace {

// The target without trailing separators ("model/" names the folder "model"; "/" stays "/").
fs::path withoutTrailingSeparators(fs::path target) {
    std::string text = target.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return fs::path(text);
}

bool isModelEntry(const std::string& name) {
    return name == metadataFileName || name == summaryFileName || name == treeStoreName ||
           name == classifierStoreName;
}

// True when the existing path is the current working folder or one of its ancestors.
bool holdsWorkingFolder(const fs::path& target) {
    std::error_code error;
    const fs::path cwd = fs::canonical(fs::current_path(error), error);
    if (error) return false;
    const fs::path canonicalTarget = fs::canonical(target, error);
    if (error) return false;
    return std::mismatch(canonicalTarget.begin(), canonicalTarget.end(), cwd.begin(), cwd.end()).first ==
           canonicalTarget.end();
}

// Why a folder may not be replaced, or nothing: an empty folder, or one holding "summary.json" and
// nothing but the entries of a model.
std::optional<std::string> folderRefusal(const fs::path& target) {
    std::error_code error;
    fs::directory_iterator it(target, error);
    if (error) return "its contents cannot be listed (errno:" + std::to_string(error.value()) + ")";
    bool hasSummary = false;
    bool empty = true;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        empty = false;
        const std::string name = it->path().filename().string();
        if (!isModelEntry(name)) return std::string("it is a folder that holds other things than a model");
        if (name == summaryFileName) hasSummary = it->symlink_status().type() == fs::file_type::regular;
    }
    if (error) return "its contents cannot be listed (errno:" + std::to_string(error.value()) + ")";
    if (!empty && !hasSummary) return std::string("it is a folder without \"summary.json\"");
    return std::nullopt;
}

std::optional<std::string> refusal(const fs::path& target) {
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..")
        return std::string("it names the current folder, a parent folder or the root");
    std::error_code error;
    const fs::file_status status = fs::symlink_status(target, error);
    switch (status.type()) {
    case fs::file_type::not_found: return std::nullopt;
    case fs::file_type::directory:
        if (holdsWorkingFolder(target)) return std::string("it holds the current working folder");
        return folderRefusal(target);
    case fs::file_type::symlink: return std::string("it is a symbolic link");
    case fs::file_type::none: return "its status cannot be read (errno:" + std::to_string(error.value()) + ")";
    default: return std::string("it is a file, not a folder");
    }
}

std::string refusalMessage(const fs::path& target, const std::string& reason) {
    return "Cannot save the model to " + pathText(target) + ": " + reason +
           "; only a new path, an empty folder or a model folder is replaced.";
}

// The prefix of the hidden folders a save makes beside the target: "new" for the model being
// written, "old" for the previous model while the new one moves in.
std::string besidePrefix(const fs::path& target, std::string_view role) {
    return "." + target.filename().string() + "." + std::string(role) + "-";
}

// A hidden name beside the target that no other save uses.
fs::path besideTarget(const fs::path& target, std::string_view role) {
    return target.parent_path() / leftoverName(besidePrefix(target, role), randomName());
}

// What saves of this target killed part-way left beside it. A staging folder never holds anything
// but an unfinished model. A folder of the previous model is only left over when the target holds
// a model again; otherwise it may be the only copy (a kill between the two renames of a file
// system that cannot exchange folders), and it stays.
void removeLeftoverStages(const fs::path& target) {
    removeLeftovers(target.parent_path(), besidePrefix(target, "new"), fs::file_type::directory);
    std::error_code error;
    if (fs::symlink_status(target, error).type() == fs::file_type::directory)
        removeLeftovers(target.parent_path(), besidePrefix(target, "old"), fs::file_type::directory);
}

// Swaps the two folders in one step, so that a crash at any moment leaves the target holding the
// previous model or the new one, never neither. False when the file system cannot exchange
// (the caller then moves the folders one after the other); other failures raise.
bool exchangeFolders(const fs::path& staging, const fs::path& target) {
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) return true;
    const int error = errno;
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP) return false;
    throwFileSystemFailure("move the new model into place", target, error);
}

void refuseTarget(const fs::path& target) {
    if (const auto reason = refusal(target)) koTerminal::exitProgram(refusalMessage(target, *reason));
}

// The folder in which the save will make its first folder: the target's nearest existing ancestor.
fs::path firstExistingAncestor(const fs::path& target) {
    fs::path folder = target.parent_path();
    std::error_code error;
    while (!folder.empty() && fs::symlink_status(folder, error).type() == fs::file_type::not_found)
        folder = folder.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// Makes and removes a folder where the save will make its first one, so that a folder without
// write permission, a read-only file system or a file in the way is found before any learning.
void refuseUnwritableTarget(const fs::path& target) {
    const fs::path folder = firstExistingAncestor(target);
    const fs::path probe = folder / leftoverName(besidePrefix(target, "new"), randomName());
    int error = 0;
    // Made and removed in one step, so that an interrupt cannot leave it behind.
    placeTemporary([&] {
        if (::mkdir(probe.c_str(), 0700) == 0) ::rmdir(probe.c_str());
        else error = errno;
    });
    if (error == 0) return;
    koTerminal::exitProgram("Cannot save the model to " + pathText(target) + ": no folder can be made in " +
                            pathText(folder) + ", errno:" + std::to_string(error));
}

} // namespace

void checkModelFolderTarget(const fs::path& target) {
    const fs::path shown = withoutTrailingSeparators(target);
    refuseTarget(shown);
    refuseUnwritableTarget(shown);
}

ModelFolderStage::ModelFolderStage(fs::path target) : targetPath(withoutTrailingSeparators(std::move(target))) {
    refuseTarget(targetPath);
    try {
        createDirectories(targetPath.parent_path());
    } catch (const fs::filesystem_error& e) {
        koTerminal::exitProgram("Could not create folder: " + pathText(e.path1()) + ", errno:" +
                                std::to_string(e.code().value()));
    }
    removeLeftoverStages(targetPath);
    const fs::path folder = besideTarget(targetPath, "new");
    std::error_code error;
    bool created = false;
    // Made and registered in one step, so that an interrupt cannot fall between the two.
    placeTemporary([&] {
        created = fs::create_directory(folder, error) && !error;
        if (created) registerTemporary(folder);
    });
    if (!created)
        koTerminal::exitProgram("Could not create folder: " + pathText(folder) + ", errno:" +
                                std::to_string(error ? error.value() : EEXIST));
    staging = folder;
}

ModelFolderStage::~ModelFolderStage() {
    if (committed || staging.empty()) return;
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    releaseTemporary(staging);
}

void ModelFolderStage::commit() {
    if (const auto reason = refusal(targetPath)) throwModelStoreFailure(refusalMessage(targetPath, *reason));
    std::error_code error;
    if (fs::symlink_status(targetPath, error).type() == fs::file_type::not_found) {
        placeTemporary([&] {
            fs::rename(staging, targetPath, error);
            if (error) throwFileSystemFailure("move the new model into place", targetPath, error.value());
            committed = true;
            releaseTemporary(staging);
        });
        return;
    }
    placeTemporary([&] { committed = exchangeFolders(staging, targetPath); });
    if (committed) {
        // The previous model now lives under the staging name, still registered: a fatal error
        // meanwhile removes it too. It only costs disk space if it stays.
        fs::remove_all(staging, error);
        releaseTemporary(staging);
        return;
    }
    const fs::path previous = besideTarget(targetPath, "old");
    fs::rename(targetPath, previous, error);
    if (error) throwFileSystemFailure("move the previous model aside", targetPath, error.value());
    placeTemporary([&] {
        fs::rename(staging, targetPath, error);
        if (error) {
            std::error_code restore;
            fs::rename(previous, targetPath, restore);
            throwFileSystemFailure("move the new model into place", targetPath, error.value());
        }
        committed = true;
        releaseTemporary(staging);
    });
    // The new model is in place; a previous model that cannot be removed only costs disk space.
    fs::remove_all(previous, error);
}

void saveModelFolder(const fs::path& target,
                     const std::function<void(const fs::path& folder, const fs::path& shownFolder)>& write) {
    std::optional<std::string> failure;
    {
        ModelFolderStage stage(target);
        try {
            write(stage.folder(), stage.target());
            stage.commit();
        } catch (const tModelStoreFailure& e) {
            failure = e.message;
        } catch (const fs::filesystem_error& e) {
            failure = koTerminal::escapeControl(e.what());
        }
    } // an uncommitted stage removes its folder here
    if (failure) koTerminal::exitProgram(*failure);
}

void copyMetadataFile(const fs::path& metadataFile, const fs::path& folder) {
    std::error_code error;
    fs::copy_file(metadataFile, folder / metadataFileName, error);
    if (error) throwFileSystemFailure("copy the metadata file", metadataFile, error.value());
}

void createModelSubFolder(const fs::path& folder) {
    std::error_code error;
    if (!fs::create_directory(folder, error) || error)
        throwFileSystemFailure("create folder", folder, error ? error.value() : EEXIST);
}

} // namespace koML
