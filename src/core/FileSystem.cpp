#include "core/FileSystem.h"

#include "core/HugePages.h"
#include "core/Random.h"
#include "core/Terminal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <fstream>
#include <mutex>
#include <signal.h>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace koML {

void refuseFolder(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        koTerminal::exitProgram("Could not open file: " + koTerminal::escapeControl(path.string()) +
                                ": it is a folder, not a file.");
}

const char* fileKindName(std::filesystem::file_type type) {
    using std::filesystem::file_type;
    switch (type) {
    case file_type::symlink: return "a symbolic link";
    case file_type::directory: return "a folder";
    case file_type::fifo: return "a FIFO";
    case file_type::character: return "a character device";
    case file_type::block: return "a block device";
    case file_type::socket: return "a socket";
    default: return "a special file";
    }
}

std::string_view withoutByteOrderMark(std::string_view text) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    if (text.starts_with(mark)) text.remove_prefix(mark.size());
    return text;
}

void eraseByteOrderMark(std::string& text) { text.erase(0, text.size() - withoutByteOrderMark(text).size()); }

std::string readWholeFile(const std::filesystem::path& path) {
    refuseFolder(path);
    std::ifstream stream(path, std::ios::binary);
    if (!stream.is_open()) koTerminal::exitProgram("Could not open file: " + koTerminal::escapeControl(path.string()));
    std::string text;
    // Room for the whole file at once where its size is known (not for a pipe or a device).
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error) {
        text.reserve(static_cast<std::size_t>(size));
        adviseHugePages(text.data(), text.capacity());
    }
    std::vector<char> buffer(1 << 20);
    while (stream) {
        stream.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = stream.gcount();
        if (got <= 0) break;
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    if (stream.bad()) koTerminal::exitProgram("Could not read file: " + koTerminal::escapeControl(path.string()));
    return text;
}

void createDirectories(const std::filesystem::path& path) {
    if (path.empty() || std::filesystem::exists(path)) return;
    createDirectories(path.parent_path());
    std::filesystem::create_directory(path);
}

namespace {

std::string errnoMessage(const char* what, const std::filesystem::path& target, int error) {
    return std::string(what) + koTerminal::escapeControl(target.string()) + ", errno:" + std::to_string(error);
}

std::string temporaryPrefix(const std::filesystem::path& target) { return "." + target.filename().string() + ".tmp-"; }

// A fresh name beside the target: hidden, and unique per process, call and random draw.
std::filesystem::path temporaryNameFor(const std::filesystem::path& target) {
    static std::atomic<std::uint64_t> counter{0};
    const std::uint64_t number = counter.fetch_add(1);
    return target.parent_path() / leftoverName(temporaryPrefix(target), std::to_string(number) + "-" +
                                                                            std::to_string(randomInt(0, 0xffffffffull)));
}

bool isLeftoverTail(std::string_view tail) {
    return !tail.empty() && std::all_of(tail.begin(), tail.end(), [](char c) {
        return c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

// The process id of a leftover name (the digits before the first '-' of the rest), or 0.
pid_t leftoverProcess(std::string_view rest) {
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9 || !isLeftoverTail(rest.substr(dash + 1))) return 0;
    pid_t pid = 0;
    for (char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

bool processIsGone(pid_t pid) { return pid != getpid() && ::kill(pid, 0) != 0 && errno == ESRCH; }

// Recursive: a step of placeTemporary releases its temporary while it holds the registry.
// Never destroyed, like the registry: an interrupt may remove the temporaries while the process
// tears down its static objects.
std::recursive_mutex& temporariesMutex() {
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

std::vector<std::filesystem::path>& temporaries() {
    static auto* paths = new std::vector<std::filesystem::path>;
    return *paths;
}

// Removes a registered temporary. A folder is first renamed to another leftover name of this
// process, so that threads still writing into it make nothing more inside what is being removed:
// their paths no longer lead there (and their failure waits for the registry). A file they were
// making while it was renamed may still appear in it, so the removal is repeated until the
// folder is gone.
void removeTemporary(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    if (fs::symlink_status(path, ignored).type() != fs::file_type::directory) {
        fs::remove(path, ignored);
        return;
    }
    fs::path removed = path;
    removed += "-removed";
    if (::rename(path.c_str(), removed.c_str()) != 0) removed = path;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::remove_all(removed, ignored);
        if (fs::symlink_status(removed, ignored).type() == fs::file_type::not_found) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// An existing target that is neither a regular file nor a folder, followed through links: a
// device or a FIFO, which a rename would replace instead of writing to it.
bool isWrittenStraight(const std::filesystem::path& target) {
    std::error_code error;
    const std::filesystem::file_type type = std::filesystem::status(target, error).type();
    return !error && type != std::filesystem::file_type::regular && type != std::filesystem::file_type::directory;
}

// The file a whole-or-nothing write replaces: the target, or the file its symbolic link leads to,
// so that the link stays a link.
std::filesystem::path replacedFile(const std::filesystem::path& target) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, error))) return target;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, error);
    return error ? target : resolved;
}

} // namespace

std::string leftoverName(std::string_view prefix, std::string_view tail) {
    return std::string(prefix) + std::to_string(getpid()) + "-" + std::string(tail);
}

void removeLeftovers(const std::filesystem::path& folder, std::string_view prefix, std::filesystem::file_type type) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        const pid_t pid = leftoverProcess(std::string_view(name).substr(prefix.size()));
        if (pid == 0 || !processIsGone(pid)) continue;
        std::error_code ignored;
        if (it->symlink_status(ignored).type() != type) continue;
        if (type == fs::file_type::directory) fs::remove_all(it->path(), ignored);
        else fs::remove(it->path(), ignored);
    }
}

void registerTemporary(const std::filesystem::path& path) {
    std::lock_guard lock(temporariesMutex());
    temporaries().push_back(path);
}

void releaseTemporary(const std::filesystem::path& path) {
    std::lock_guard lock(temporariesMutex());
    auto& paths = temporaries();
    const auto found = std::find(paths.begin(), paths.end(), path);
    if (found != paths.end()) paths.erase(found);
}

void placeTemporary(const std::function<void()>& step) {
    std::lock_guard lock(temporariesMutex());
    step();
}

void removeTemporaries() noexcept {
    // Taken for good: the process ends after this, and no step may place a temporary meanwhile.
    temporariesMutex().lock();
    // Newest first: a staging folder's files before the folder.
    for (auto it = temporaries().rbegin(); it != temporaries().rend(); ++it) {
        try {
            removeTemporary(*it);
        } catch (...) {
            // Out of memory while listing a folder: the next run sweeps what is left.
        }
    }
}

AtomicFile::AtomicFile(std::filesystem::path target, tOutputFolder folder, tExistingTarget existing)
    : targetPath(std::move(target)) {
    const bool through = existing == tExistingTarget::writeThrough;
    std::error_code error;
    const auto type = (through ? std::filesystem::status(targetPath, error)
                               : std::filesystem::symlink_status(targetPath, error)).type();
    if (type == std::filesystem::file_type::directory)
        koTerminal::exitProgram(errnoMessage("Could not create/open file: ", targetPath, EISDIR));
    renameTarget = through ? replacedFile(targetPath) : targetPath;
    if (through && isWrittenStraight(targetPath)) openStraight();
    else openTemporary(folder);
}

void AtomicFile::openStraight() {
    const int fd = ::open(targetPath.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) koTerminal::exitProgram(errnoMessage("Could not create/open file: ", targetPath, errno));
    file = ::fdopen(fd, "w");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        fail("create", error);
    }
}

void AtomicFile::openTemporary(tOutputFolder folder) {
    if (folder == tOutputFolder::existing)
        removeLeftovers(renameTarget.parent_path(), temporaryPrefix(renameTarget), std::filesystem::file_type::regular);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = temporaryNameFor(renameTarget);
        int fd = -1;
        int error = 0;
        auto make = [&] {
            fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) registerTemporary(temporaryPath);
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
            koTerminal::exitProgram(errnoMessage("Could not create/open file: ", targetPath, error));
        }
        file = ::fdopen(fd, "w");
        if (file == nullptr) {
            const int error = errno;
            ::close(fd);
            fail("create", error);
        }
        std::setvbuf(file, nullptr, _IOFBF, 65536);
        return;
    }
    temporaryPath.clear();
    koTerminal::exitProgram(errnoMessage("Could not create/open file: ", targetPath, EEXIST));
}

AtomicFile::~AtomicFile() {
    if (!committed) discard();
}

void AtomicFile::discard() noexcept {
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
    if (!temporaryPath.empty()) {
        ::unlink(temporaryPath.c_str());
        releaseTemporary(temporaryPath);
        temporaryPath.clear();
    }
}

void AtomicFile::fail(const char* /*what*/, int error) {
    discard();
    committed = true; // nothing left to clean up
    koTerminal::exitProgram(errnoMessage("Could not write file: ", targetPath, error));
}

void AtomicFile::write(const char* data, std::size_t size) {
    if (size == 0) return;
    if (file == nullptr) fail("write", EBADF);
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
    std::FILE* closing = file;
    file = nullptr;
    if (std::fclose(closing) != 0) fail("close", errno != 0 ? errno : EIO);
    if (!temporaryPath.empty()) {
        int error = 0;
        placeTemporary([&] {
            if (std::rename(temporaryPath.c_str(), renameTarget.c_str()) != 0) error = errno;
            else releaseTemporary(temporaryPath);
        });
        if (error != 0) fail("rename", error);
        temporaryPath.clear();
    }
    committed = true;
}

void checkWritableTarget(const std::filesystem::path& target) {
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
    if (error != 0) koTerminal::exitProgram(errnoMessage("Could not create/open file: ", target, error));
}

void writeFileAtomically(const std::filesystem::path& target, std::string_view contents) {
    AtomicFile file(target);
    file.write(contents);
    file.commit();
}

} // namespace koML
