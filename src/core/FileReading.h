#pragma once

#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace koML {

// Ends the program with "Out of memory while reading file: " + path: the reading of that file ran
// out of memory, as a file larger than the memory left does, or one that never ends (a link to
// /dev/zero, say), which would otherwise end the run without naming the file.
[[noreturn]] void outOfMemoryReading(const std::filesystem::path& path);

// Runs `read`, the reading of the file at `path`, and ends the program as outOfMemoryReading says
// when it runs out of memory.
template <class Read>
decltype(auto) whileReading(const std::filesystem::path& path, Read&& read) {
    try {
        return std::forward<Read>(read)();
    } catch (const std::bad_alloc&) {
        outOfMemoryReading(path);
    }
}

// A file that a reader opens, and its path as the user spelt it, which messages name. Unless it is
// reached through a folder held open, the path itself is opened. A file reached through a held
// folder (the folder's descriptor and the file's path relative to it) is opened with the openat
// family, so that a folder moved, replaced or switched behind a link since it was opened changes
// nothing of what is read; it is opened without waiting and refused unless it is a regular file
// (openHeldInput): a program that reads a file more than once cannot read a pipe, which gives its
// bytes to the first reading and makes the next one wait forever.
struct tInputFile {
    std::filesystem::path path;
    int folder = -1;            // the held folder's descriptor, or -1
    std::filesystem::path name; // the file's path relative to the held folder

    template <class Path>
        requires std::is_constructible_v<std::filesystem::path, const Path&>
    tInputFile(const Path& path) : path(path) {}
    tInputFile(std::filesystem::path path, int folder, std::filesystem::path name)
        : path(std::move(path)), folder(folder), name(std::move(name)) {}

    bool held() const { return folder >= 0; }
};

// A descriptor of a held input file (see tInputFile), opened for reading; the caller closes it. -1,
// with errno set, when it cannot be opened. What stands there is judged before it is opened, so
// that neither a pipe nor a device is opened: the program ends with refuseFolder's message for a
// folder, with "Could not open file: " + path + ": it is " + kind (fileKindName) + ", not a regular
// file." for anything else that is no regular file, with "Could not open file: " + path + ": its
// folder was removed while the program read from it." when the held folder is gone, and with
// "Could not open file: " + path + ": the process may open no more files besides the folders it
// holds open (errno:" + number + "); raise the limit of open files (ulimit -n) or give fewer
// folders." when the process has no descriptor left.
int openHeldInput(const tInputFile& file);

// Where the file resolves now (links, "." and ".."): a held file through its folder, wherever that
// folder stands (the system names it in /proc; without /proc, the path stands in); nothing when it
// cannot be resolved.
std::optional<std::filesystem::path> resolvedInputPath(const tInputFile& file);

// The whole file as text. Ends the program with "Could not open file: " + path when it cannot be
// opened and "Could not read file: " + path when reading fails part-way, so a file is never taken
// for its first part. A folder is refused as refuseFolder says, and a file that the memory cannot
// hold as outOfMemoryReading says.
// A held file (tInputFile) is opened as openHeldInput says.
std::string readWholeFile(const tInputFile& file);

// Whether reading a path follows a symbolic link at it or takes the link for no file.
enum class tLinks { follow, refuse };

// A descriptor of the regular file at the path, opened for reading without blocking and judged by
// what was opened, so that a named pipe never makes the reader wait; -1 when the path names anything
// else (with tLinks::refuse, a symbolic link too) or cannot be opened. The caller closes it.
int openRegularFile(const std::filesystem::path& path, tLinks links);
// The same for a path relative to a folder descriptor (AT_FDCWD: the working directory).
int openRegularFile(int folder, const std::filesystem::path& path, tLinks links);

// The whole text of a regular file, or nothing when the path names anything else (with
// tLinks::refuse, a symbolic link too) or cannot be read; the program goes on either way. The file
// is opened without blocking and judged by what was opened, so a named pipe never makes the
// reader wait.
std::optional<std::string> regularFileText(const std::filesystem::path& path, tLinks links);
std::optional<std::string> regularFileText(int folder, const std::filesystem::path& path, tLinks links);

// Ends the program with "Could not open file: " + path + ": it is a folder, not a file." when the
// path names a folder: opening one for reading succeeds, and its empty read would otherwise be
// taken for an empty file.
void refuseFolder(const std::filesystem::path& path);

// Ends the program unless the path (links followed) opens as a regular file, with the message
// readWholeFile would give ("Could not open file: " + path, or refuseFolder's), or, for a pipe, a
// device or a socket, which may never end or wait for a writer, "Could not open file: " + path +
// ": it is " + kind (fileKindName) + ", not a regular file.". Nothing is read, and nothing waits.
// A held file (tInputFile) is judged through its folder.
void refuseIrregularFile(const tInputFile& file);

// The text without a UTF-8 byte-order mark at its start (editors on Windows write one), so that
// the first header name or JSON token reads as written.
std::string_view withoutByteOrderMark(std::string_view text);
// The same in place: removes a byte-order mark at the start of the text.
void eraseByteOrderMark(std::string& text);

} // namespace koML
