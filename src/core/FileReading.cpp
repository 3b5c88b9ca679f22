#include "core/FileReading.h"

#include "core/FileSystem.h"
#include "core/HugePages.h"
#include "core/Terminal.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>
#include <system_error>
#include <vector>

namespace koML {

void refuseFolder(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        koTerminal::exitProgram("Could not open file: " + koTerminal::escapeControl(path.string()) +
                                ": it is a folder, not a file.");
}

namespace {

// The regular file at `path` relative to `folder` (a descriptor, or AT_FDCWD), opened for reading
// without waiting: what stands there is judged before it is opened, so that no pipe or device is
// ever opened, and what was opened is judged again, since the entry may have changed meanwhile.
// -1 otherwise: with `kind` the mode of what stands there when it is no regular file, or with
// errno set (and `kind` 0) when it cannot be opened.
int openJudged(int folder, const std::filesystem::path& path, tLinks links, mode_t& kind) {
    kind = 0;
    const bool follow = links == tLinks::follow;
    struct stat status {};
    if (::fstatat(folder, path.c_str(), &status, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(status.st_mode)) {
        kind = status.st_mode;
        return -1;
    }
    const int fd = ::openat(folder, path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) return -1;
    const bool judged = ::fstat(fd, &status) == 0;
    if (judged && S_ISREG(status.st_mode)) return fd;
    const int error = errno;
    ::close(fd);
    errno = error;
    if (judged) kind = status.st_mode;
    return -1;
}

// Whether the folder open at the descriptor has been removed (it keeps no name).
bool folderRemoved(int folder) {
    struct stat status {};
    return ::fstat(folder, &status) == 0 && status.st_nlink == 0;
}

// openHeldInput for the file at `path` relative to `folder`, which is the held one's or, for a file
// that is not held, the working directory (its path).
int openInput(const tInputFile& file, int folder, const std::filesystem::path& path) {
    mode_t kind = 0;
    const int fd = openJudged(folder, path, tLinks::follow, kind);
    if (fd >= 0) return fd;
    const int error = errno;
    const std::string shown = koTerminal::escapeControl(file.path.string());
    if (S_ISDIR(kind)) koTerminal::exitProgram("Could not open file: " + shown + ": it is a folder, not a file.");
    if (kind != 0)
        koTerminal::exitProgram("Could not open file: " + shown + ": it is " + fileKindName(fileType(kind)) +
                                ", not a regular file.");
    if (file.held() && error == ENOENT && folderRemoved(folder))
        koTerminal::exitProgram("Could not open file: " + shown + ": its folder was removed while the program read from it.");
    if (file.held() && noFileLeft(error))
        koTerminal::exitProgram("Could not open file: " + shown +
                                ": the process may open no more files besides the folders it holds open " +
                                fileLimitAdvice(error, true));
    errno = error;
    return -1;
}

} // namespace

void refuseIrregularFile(const tInputFile& file) {
    const int fd = file.held() ? openHeldInput(file) : openInput(file, AT_FDCWD, file.path);
    if (fd < 0) koTerminal::exitProgram("Could not open file: " + koTerminal::escapeControl(file.path.string()));
    ::close(fd);
}

int openHeldInput(const tInputFile& file) { return openInput(file, file.folder, file.name); }

std::optional<std::filesystem::path> resolvedInputPath(const tInputFile& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path reached = file.path;
    const fs::path descriptors = "/proc/self/fd";
    if (file.held() && fs::is_directory(descriptors, error)) reached = descriptors / std::to_string(file.folder) / file.name;
    fs::path resolved = fs::canonical(reached, error);
    if (error) return std::nullopt;
    return resolved;
}

int openRegularFile(const std::filesystem::path& path, tLinks links) { return openRegularFile(AT_FDCWD, path, links); }

int openRegularFile(int folder, const std::filesystem::path& path, tLinks links) {
    mode_t kind = 0;
    return openJudged(folder, path, links, kind);
}

std::optional<std::string> regularFileText(const std::filesystem::path& path, tLinks links) {
    return regularFileText(AT_FDCWD, path, links);
}

std::optional<std::string> regularFileText(int folder, const std::filesystem::path& path, tLinks links) {
    const int fd = openRegularFile(folder, path, links);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> text(std::in_place);
    char buffer[65536];
    ssize_t read;
    while ((read = ::read(fd, buffer, sizeof(buffer))) > 0) text->append(buffer, static_cast<std::size_t>(read));
    if (read < 0) text.reset();
    ::close(fd);
    return text;
}

std::string_view withoutByteOrderMark(std::string_view text) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    if (text.starts_with(mark)) text.remove_prefix(mark.size());
    return text;
}

void eraseByteOrderMark(std::string& text) { text.erase(0, text.size() - withoutByteOrderMark(text).size()); }

void outOfMemoryReading(const std::filesystem::path& path) {
    koTerminal::exitProgram("Out of memory while reading file: " + koTerminal::escapeControl(path.string()));
}

namespace {

// The rest of an open file, read in blocks of 1 MiB, with room for the whole file at once where its
// size is known (not for a pipe or a device). False when a reading fails.
template <class ReadBlock>
bool readBlocks(std::string& text, std::optional<std::uintmax_t> size, ReadBlock readBlock) {
    if (size) {
        text.reserve(static_cast<std::size_t>(*size));
        adviseHugePages(text.data(), text.capacity());
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const std::ptrdiff_t got = readBlock(buffer.data(), buffer.size());
        if (got < 0) return false;
        if (got == 0) return true;
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
}

std::string readHeldFile(const tInputFile& file) {
    const std::string shown = koTerminal::escapeControl(file.path.string());
    const int fd = openHeldInput(file);
    if (fd < 0) koTerminal::exitProgram("Could not open file: " + shown);
    struct stat status {};
    const std::optional<std::uintmax_t> size =
        ::fstat(fd, &status) == 0 ? std::optional<std::uintmax_t>(status.st_size) : std::nullopt;
    std::string text;
    const bool read = whileReading(file.path, [&] {
        return readBlocks(text, size, [fd](char* block, std::size_t length) -> std::ptrdiff_t {
            ssize_t got;
            do got = ::read(fd, block, length);
            while (got < 0 && errno == EINTR);
            return got;
        });
    });
    ::close(fd);
    if (!read) koTerminal::exitProgram("Could not read file: " + shown);
    return text;
}

} // namespace

std::string readWholeFile(const tInputFile& file) {
    if (file.held()) return readHeldFile(file);
    const std::filesystem::path& path = file.path;
    refuseFolder(path);
    std::ifstream stream(path, std::ios::binary);
    if (!stream.is_open()) koTerminal::exitProgram("Could not open file: " + koTerminal::escapeControl(path.string()));
    std::string text;
    whileReading(path, [&] {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        return readBlocks(text, error ? std::nullopt : std::optional(size),
                          [&stream](char* block, std::size_t length) -> std::ptrdiff_t {
                              if (!stream) return 0;
                              stream.read(block, static_cast<std::streamsize>(length));
                              return stream.gcount();
                          });
    });
    if (stream.bad()) koTerminal::exitProgram("Could not read file: " + koTerminal::escapeControl(path.string()));
    return text;
}

} // namespace koML
