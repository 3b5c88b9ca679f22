/*
 * Carries out the judging and handling of the program's own entries with POSIX calls. lstat or
 * fstatat, never following a link at the name, classifies what stands there, and judgeKind turns
 * that into a tOwnEntry. OwnFolder keeps one open folder descriptor. Every later make, open, read
 * or remove goes through the *at calls relative to that descriptor, never through a path resolved
 * again. Failures end the program with the path and errno. Copies share the descriptor through a
 * shared_ptr whose deleter closes it.
 */
#include "core/OwnEntries.h"

#include "core/FileReading.h"
#include "core/FileSystem.h"
#include "core/Terminal.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace koML {

namespace fs = std::filesystem;

namespace {

// The message is `what` followed directly by the escaped path, so each `what` carries its own
// trailing ": ".
[[noreturn]] void failOn(const char* what, const fs::path& path, int error) {
    koTerminal::exitProgram(std::string(what) + koTerminal::escapeControl(path.string()) + ", errno:" +
                            std::to_string(error));
}

// The judgement of what stands at a name, by its kind as lstat gives it (S_IFMT bits), or absent.
tOwnEntry judgeKind(bool exists, mode_t mode, tOwnKind kind) {
    if (!exists) return tOwnEntry::absent;
    // For a folder, anything that is not a directory is replaceable, a link to a folder included,
    // since lstat and fstatat report the link itself.
    if (kind == tOwnKind::folder) return S_ISDIR(mode) ? tOwnEntry::fit : tOwnEntry::replaceable;
    if (S_ISREG(mode)) return tOwnEntry::fit;
    // For a file, a directory cannot be replaced, while a link, FIFO, socket or device can.
    return S_ISDIR(mode) ? tOwnEntry::unreplaceable : tOwnEntry::replaceable;
}

// Deleter of the shared descriptor: it runs once, when the last OwnFolder copy is destroyed, and
// frees the int the constructor allocated.
void closeDescriptor(const int* descriptor) {
    ::close(*descriptor);
    delete descriptor;
}

} // namespace

tOwnEntry judgeOwnEntry(const fs::path& path, tOwnKind kind) {
    struct stat status {};
    // An empty path counts as absent without calling lstat. After a failed lstat the zeroed status
    // is never looked at, because judgeKind returns absent first.
    const bool exists = !path.empty() && ::lstat(path.c_str(), &status) == 0;
    return judgeKind(exists, status.st_mode, kind);
}

void refuseUnreplaceable(const fs::path& path, tOwnEntry entry, const char* writer) {
    if (entry != tOwnEntry::unreplaceable) return;
    koTerminal::exitProgram(koTerminal::escapeControl(path.string()) + " is a folder, where " + writer +
                            " writes a file of its own; move or remove it.");
}

OwnFolder::OwnFolder(int descriptor, fs::path shown)
    : held(new int(descriptor), closeDescriptor), shown(std::move(shown)) {}

OwnFolder OwnFolder::open(const fs::path& path) {
    std::optional<OwnFolder> folder = tryOpen(path);
    if (!folder) {
        // errno is read at once, before building the message can change it.
        const int error = errno;
        const fs::path named = path.empty() ? fs::path(".") : path;
        if (noFileLeft(error))
            koTerminal::exitProgram("Could not open folder: " + koTerminal::escapeControl(named.string()) +
                                    ": the process may open no more files " + fileLimitAdvice(error, false));
        failOn("Could not open folder: ", named, error);
    }
    return std::move(*folder);
}

std::optional<OwnFolder> OwnFolder::tryOpen(const fs::path& path) {
    const fs::path named = path.empty() ? fs::path(".") : path;
    // An empty path opens the working directory through ".", while `shown` keeps the path exactly
    // as passed in.
    const int descriptor = ::open(named.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    return OwnFolder(descriptor, path);
}

fs::path OwnFolder::pathOf(const std::string& name) const { return joinPathText(shown, name); }

tOwnEntry OwnFolder::judge(const std::string& name, tOwnKind kind) const {
    struct stat status {};
    const bool exists = ::fstatat(descriptor(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    return judgeKind(exists, status.st_mode, kind);
}

void OwnFolder::removeEntry(const std::string& name) const {
    // A name already gone (ENOENT) counts as removed. Flag 0 makes unlinkat refuse a directory, so
    // this never removes a folder.
    if (::unlinkat(descriptor(), name.c_str(), 0) != 0 && errno != ENOENT)
        failOn("Could not remove file: ", pathOf(name), errno);
}

OwnFolder OwnFolder::ownFolder(const std::string& name) const {
    const tOwnEntry entry = judge(name, tOwnKind::folder);
    // A replaceable entry is unlinked first. mkdirat then runs unless a folder is already fit, and
    // EEXIST is tolerated when a folder appeared in between. The openat below settles what really
    // stands there.
    if (entry == tOwnEntry::replaceable) removeEntry(name);
    if (entry != tOwnEntry::fit && ::mkdirat(descriptor(), name.c_str(), 0777) != 0 && errno != EEXIST)
        failOn("Could not create folder: ", pathOf(name), errno);
    // O_NOFOLLOW together with O_DIRECTORY fails on a link or a non-folder, so only a real
    // directory is opened.
    const int folder = ::openat(descriptor(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // What stands there now is not the folder made (a link planted in between): the program's
    // own folder is not to be found at the name any more.
    if (folder < 0) failOn("Could not create folder: ", pathOf(name), errno);
    return OwnFolder(folder, pathOf(name));
}

std::optional<OwnFolder> OwnFolder::existingFolder(const std::string& name) const {
    // A missing name, a link or anything but a folder all give nothing, with errno left as openat
    // set it.
    const int folder = ::openat(descriptor(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return std::nullopt;
    return OwnFolder(folder, pathOf(name));
}

tFolderEntry OwnFolder::file(const std::string& name) const { return {descriptor(), name, pathOf(name)}; }

std::optional<std::string> OwnFolder::regularFileText(const std::string& name) const {
    return koML::regularFileText(descriptor(), name, tLinks::refuse);
}

void OwnFolder::removeRegularFile(const std::string& name) const {
    // The entry is judged first so that unlinkat removes only a regular file here; a link, a
    // device or a folder stays.
    if (judge(name, tOwnKind::file) == tOwnEntry::fit) removeEntry(name);
}

void OwnFolder::removeReplaceable(const std::string& name) const {
    // A regular file or a folder stays; only a link, pipe, socket or device is removed.
    if (judge(name, tOwnKind::file) == tOwnEntry::replaceable) removeEntry(name);
}

} // namespace koML
