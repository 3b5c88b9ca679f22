/*
 * Writes a file whole or not at all. The constructor decides how the target is written: a device
 * or FIFO is opened straight, and anything else goes to a hidden temporary file beside the file
 * that gets replaced. When the folder already existed, temporary files that killed runs left for
 * this target are removed first. Writes go to a buffered FILE, and commit() flushes, closes and
 * renames the temporary file onto the target. While it exists, the temporary file is registered
 * through core/Temporaries.h, and placeTemporary wraps each step that an interrupt must not split.
 * Every failure discards the temporary file and ends the program with an errno message.
 */
#include "core/AtomicFile.h"

#include "core/Random.h"
#include "core/Temporaries.h"
#include "core/Terminal.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace koML {

namespace {

// The text is what, then the escaped path, then the number: for example "Could not write file:
// out.csv, errno:28".
std::string errnoMessage(const char* what, const std::filesystem::path& target, int error) {
    return std::string(what) + koTerminal::escapeControl(target.string()) + ", errno:" + std::to_string(error);
}

// For "model.json" the prefix is ".model.json.tmp-". The same prefix names new temporary files and
// finds the leftovers that openTemporary sweeps, so the two must stay in step.
std::string temporaryPrefix(const std::filesystem::path& target) { return "." + target.filename().string() + ".tmp-"; }

// Whether the folder that a descriptor holds was removed (a removed folder keeps no link).
bool folderIsRemoved(int folder) {
    // Without a held folder (AT_FDCWD), or when fstat fails, the folder counts as present.
    struct stat status {};
    return folder != AT_FDCWD && ::fstat(folder, &status) == 0 && status.st_nlink == 0;
}

// A fresh name beside the target: hidden, and unique per process, call and random draw.
std::filesystem::path temporaryNameFor(const std::filesystem::path& target) {
    // The atomic counter gives each call in this process its own number, even across threads. The
    // random draw makes a clash with another process unlikely, and openTemporary still retries any
    // clash that O_EXCL reports.
    static std::atomic<std::uint64_t> counter{0};
    const std::uint64_t number = counter.fetch_add(1);
    return target.parent_path() / leftoverName(temporaryPrefix(target), std::to_string(number) + "-" +
                                                                            std::to_string(randomInt(0, 0xffffffffull)));
}

// An existing target that is neither a regular file nor a folder, followed through links: a
// device or a FIFO, which a rename would replace instead of writing to it.
bool isWrittenStraight(const std::filesystem::path& target) {
    // A target whose status cannot be read counts as not written straight, so it goes through a
    // temporary file.
    std::error_code error;
    const std::filesystem::file_type type = std::filesystem::status(target, error).type();
    return !error && type != std::filesystem::file_type::regular && type != std::filesystem::file_type::directory;
}

// The file a whole-or-nothing write replaces: the target, or the file its symbolic link leads to,
// so that the link stays a link.
std::filesystem::path replacedFile(const std::filesystem::path& target) {
    std::error_code error;
    // A target that is not a link, or whose link status cannot be read, is replaced itself. A link
    // is resolved with weakly_canonical, and if that fails the target itself is used.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, error))) return target;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, error);
    return error ? target : resolved;
}

} // namespace

AtomicFile::AtomicFile(std::filesystem::path target, tOutputFolder folder, tExistingTarget existing)
    : targetPath(std::move(target)) {
    // writeThrough follows links for the folder check, while replace looks at the name itself.
    // With replace, a link to a folder is not refused: the link is what gets replaced.
    const bool through = existing == tExistingTarget::writeThrough;
    std::error_code error;
    const auto type = (through ? std::filesystem::status(targetPath, error)
                               : std::filesystem::symlink_status(targetPath, error)).type();
    if (type == std::filesystem::file_type::directory)
        koTerminal::exitProgram(errnoMessage("Could not create/open file: ", targetPath, EISDIR));
    renameTarget = through ? replacedFile(targetPath) : targetPath;
    // Only a writeThrough target that exists and is neither a regular file nor a folder skips the
    // temporary file. In that case temporaryPath stays empty and commit() only flushes and closes.
    if (through && isWrittenStraight(targetPath)) openStraight();
    else openTemporary(folder);
}

AtomicFile::AtomicFile(const tFolderEntry& target)
    : targetPath(target.shown), folderDescriptor(target.folder), renameTarget(target.name) {
    struct stat status {};
    // AT_SYMLINK_NOFOLLOW means that only a real folder at the name is refused. A link at that
    // name is replaced like any other file.
    if (::fstatat(folderDescriptor, renameTarget.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode))
        koTerminal::exitProgram(errnoMessage("Could not create/open file: ", targetPath, EISDIR));
    openTemporary(tOutputFolder::existing);
}

void AtomicFile::openStraight() {
    // There is no O_CREAT because the device or FIFO already exists. Under POSIX, opening a FIFO
    // for writing waits until it has a reader.
    const int fd = ::open(targetPath.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) koTerminal::exitProgram(errnoMessage("Could not create/open file: ", targetPath, errno));
    // fail() closes nothing here, because file is null and temporaryPath is empty, so the
    // descriptor is closed first.
    file = ::fdopen(fd, "w");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        fail("create", error);
    }
}

void AtomicFile::openTemporary(tOutputFolder folder) {
    // The sweep uses the held folder's descriptor when there is one, and otherwise the parent
    // path, removing regular files only. A fresh folder is never swept.
    if (folder == tOutputFolder::existing && folderDescriptor != AT_FDCWD)
        removeLeftoverFiles(folderDescriptor, temporaryPrefix(renameTarget));
    else if (folder == tOutputFolder::existing)
        removeLeftovers(renameTarget.parent_path(), temporaryPrefix(renameTarget), std::filesystem::file_type::regular);
    // Only EEXIST, a name that is already taken, is retried with a new name, up to 100 times. Any
    // other error ends the program at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = temporaryNameFor(renameTarget);
        int fd = -1;
        int error = 0;
        auto make = [&] {
            // O_EXCL guarantees that an existing file is never opened and overwritten. The mode
            // 0666 is narrowed by the umask.
            fd = ::openat(folderDescriptor, temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) registerTemporary(folderDescriptor, temporaryPath);
            else error = errno;
        };
        // In an existing folder the file is made and registered in one step, so that an interrupt
        // cannot fall between the two. A fresh folder is a registered temporary itself, removed
        // whole: its many files (a model's trees) need not wait for each other.
        if (folder == tOutputFolder::fresh) make();
        else placeTemporary(make);
        if (fd < 0) {
            if (error == EEXIST) continue;
            temporaryPath.clear();
            // ENOENT counts as a removed folder only when the held folder has no link left. A
            // missing path folder gets the plain errno message.
            if (error == ENOENT && folderIsRemoved(folderDescriptor))
                koTerminal::exitProgram("Could not create/open file: " + koTerminal::escapeControl(targetPath.string()) +
                                        ": its folder was removed while the program wrote in it.");
            koTerminal::exitProgram(errnoMessage("Could not create/open file: ", targetPath, error));
        }
        file = ::fdopen(fd, "w");
        if (file == nullptr) {
            const int error = errno;
            ::close(fd);
            fail("create", error);
        }
        // Full buffering of 64 KiB, so that the many small writes and put calls reach the system
        // in large blocks.
        std::setvbuf(file, nullptr, _IOFBF, 65536);
        return;
    }
    // Every one of the 100 names clashed, so the error is reported as EEXIST.
    temporaryPath.clear();
    koTerminal::exitProgram(errnoMessage("Could not create/open file: ", targetPath, EEXIST));
}

AtomicFile::~AtomicFile() {
    if (!committed) discard();
}

// Each field is cleared after it is released, so a second call does nothing. The results of fclose
// and unlinkat are not checked: this runs on the failure path and from the destructor.
void AtomicFile::discard() noexcept {
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
    if (!temporaryPath.empty()) {
        ::unlinkat(folderDescriptor, temporaryPath.c_str(), 0);
        releaseTemporary(folderDescriptor, temporaryPath);
        temporaryPath.clear();
    }
}

void AtomicFile::fail(const char* /*what*/, int error) {
    discard();
    // Stops the destructor from running discard again if unwinding reaches it.
    committed = true; // nothing left to clean up
    koTerminal::exitProgram(errnoMessage("Could not write file: ", targetPath, error));
}

void AtomicFile::write(const char* data, std::size_t size) {
    if (size == 0) return;
    if (file == nullptr) fail("write", EBADF);
    // A short write does not always set errno. In that case the error is given as EIO, so the
    // message never shows errno 0.
    if (std::fwrite(data, 1, size, file) != size) fail("write", errno != 0 ? errno : EIO);
}

void AtomicFile::write(std::string_view text) { write(text.data(), text.size()); }

void AtomicFile::put(char c) {
    if (file == nullptr) fail("write", EBADF);
    if (std::fputc(c, file) == EOF) fail("write", errno != 0 ? errno : EIO);
}

void AtomicFile::commit() {
    if (file == nullptr) fail("commit", EBADF);
    if (std::fflush(file) != 0) fail("flush", errno != 0 ? errno : EIO);
    // file is cleared before fclose, because the stream is gone even when fclose fails. Otherwise
    // fail() would close it a second time through discard().
    std::FILE* closing = file;
    file = nullptr;
    if (std::fclose(closing) != 0) fail("close", errno != 0 ? errno : EIO);
    if (!temporaryPath.empty()) {
        int error = 0;
        // The rename and the release happen in one step, so that an interrupt cannot fall between
        // the file taking the target's place and its registration being dropped.
        placeTemporary([&] {
            if (::renameat(folderDescriptor, temporaryPath.c_str(), folderDescriptor, renameTarget.c_str()) != 0)
                error = errno;
            else releaseTemporary(folderDescriptor, temporaryPath);
        });
        // fail() then removes the temporary file, which still exists after a failed rename, and
        // the target keeps its previous contents.
        if (error != 0) fail("rename", error);
        temporaryPath.clear();
    }
    committed = true;
}

void checkWritableTarget(const std::filesystem::path& target) {
    // A device or FIFO is only opened when it is written, so there is nothing to probe. Everything
    // else gets a probe beside the file that a link leads to, because that is the folder where the
    // AtomicFile would work.
    if (isWrittenStraight(target)) return;
    const std::filesystem::path probe = temporaryNameFor(replacedFile(target));
    int error = 0;
    // Made and removed in one step, so that an interrupt cannot leave it behind.
    placeTemporary([&] {
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = errno;
            return;
        }
        ::close(fd);
        ::unlink(probe.c_str());
    });
    // The error is reported with the target as the caller named it, not the probe's name, matching
    // what the AtomicFile would say.
    if (error != 0) koTerminal::exitProgram(errnoMessage("Could not create/open file: ", target, error));
}

void writeFileAtomically(const std::filesystem::path& target, std::string_view contents, tExistingTarget existing) {
    // A failure in any step ends the program inside AtomicFile, so reaching commit() means every
    // write succeeded.
    AtomicFile file(target, tOutputFolder::existing, existing);
    file.write(contents);
    file.commit();
}

void writeFileAtomically(const tFolderEntry& target, std::string_view contents) {
    AtomicFile file(target);
    file.write(contents);
    file.commit();
}

} // namespace koML
