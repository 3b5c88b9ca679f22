#include "core/FileReading.h"

#include "core/FileSystem.h"
#include "core/HugePages.h"
#include "core/Terminal.h"

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <system_error>
#include <vector>

namespace koML {

void refuseFolder(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        koTerminal::exitProgram("Could not open file: " + koTerminal::escapeControl(path.string()) +
                                ": it is a folder, not a file.");
}

void refuseIrregularFile(const std::filesystem::path& path) {
    refuseFolder(path);
    const std::string shown = koTerminal::escapeControl(path.string());
    std::error_code error;
    const std::filesystem::file_type type = std::filesystem::status(path, error).type();
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found &&
        type != std::filesystem::file_type::none)
        koTerminal::exitProgram("Could not open file: " + shown + ": it is " + fileKindName(type) + ", not a regular file.");
    const int fd = openRegularFile(path, tLinks::follow);
    if (fd < 0) koTerminal::exitProgram("Could not open file: " + shown);
    ::close(fd);
}

int openRegularFile(const std::filesystem::path& path, tLinks links) { return openRegularFile(AT_FDCWD, path, links); }

int openRegularFile(int folder, const std::filesystem::path& path, tLinks links) {
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == tLinks::refuse ? O_NOFOLLOW : 0);
    const int fd = ::openat(folder, path.c_str(), flags);
    struct stat status {};
    if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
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

std::string readWholeFile(const std::filesystem::path& path) {
    refuseFolder(path);
    std::ifstream stream(path, std::ios::binary);
    if (!stream.is_open()) koTerminal::exitProgram("Could not open file: " + koTerminal::escapeControl(path.string()));
    std::string text = whileReading(path, [&] {
        std::string read;
        // Room for the whole file at once where its size is known (not for a pipe or a device).
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        if (!error) {
            read.reserve(static_cast<std::size_t>(size));
            adviseHugePages(read.data(), read.capacity());
        }
        std::vector<char> buffer(1 << 20);
        while (stream) {
            stream.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            const std::streamsize got = stream.gcount();
            if (got <= 0) break;
            read.append(buffer.data(), static_cast<std::size_t>(got));
        }
        return read;
    });
    if (stream.bad()) koTerminal::exitProgram("Could not read file: " + koTerminal::escapeControl(path.string()));
    return text;
}

} // namespace koML
