/*
 * Maps file kinds and errno values to the words used in messages, joins path text, and removes or
 * creates entries on disk. Failures that are reported end the program through
 * koTerminal::exitProgram. createFolder and createDirectories both recurse to the parent before
 * creating the child, so ancestors are made outermost first. createFolder checks and names
 * whatever stands at each level, while createDirectories silently passes over any existing entry.
 */
#include "core/FileSystem.h"

#include "core/Terminal.h"

#include <cerrno>
#include <string>
#include <system_error>

#include <sys/stat.h>

namespace koML {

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

std::filesystem::file_type fileType(unsigned mode) {
    using std::filesystem::file_type;
    // Masking with S_IFMT keeps only the type bits, so permission bits cannot change the result:
    // mode 0100644 gives regular.
    switch (mode & S_IFMT) {
    case S_IFREG: return file_type::regular;
    case S_IFDIR: return file_type::directory;
    case S_IFLNK: return file_type::symlink;
    case S_IFIFO: return file_type::fifo;
    case S_IFCHR: return file_type::character;
    case S_IFBLK: return file_type::block;
    case S_IFSOCK: return file_type::socket;
    default: return file_type::unknown;
    }
}

bool noFileLeft(int error) { return error == EMFILE || error == ENFILE; }

std::string fileLimitAdvice(int error, bool fewerFolders) {
    return "(errno:" + std::to_string(error) + "); raise the limit of open files (ulimit -n)" +
           (fewerFolders ? " or give fewer folders." : ".");
}

std::filesystem::path joinPathText(const std::filesystem::path& folder, const std::string& name) {
    std::string joined = folder.string();
    // For example, "out" and "a.csv" give "out/a.csv"; "out/" and "a.csv" give "out/a.csv"; "" and
    // "a.csv" give "a.csv"; "out" and "/a" give "out/a".
    if (!joined.empty() && joined.back() != '/' && !name.empty() && name.front() != '/') joined += '/';
    joined += name;
    return joined;
}

void removeRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    // symlink_status does not follow links, so a link to a regular file is left in place. A
    // missing path reads as not_found and returns here.
    if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::regular) return;
    // A false result with no error means nothing was removed, which is not treated as a failure.
    if (!std::filesystem::remove(path, error) && error)
        koTerminal::exitProgram("Could not remove file: " + koTerminal::escapeControl(path.string()) +
                                ", errno:" + std::to_string(error.value()));
}

void createFolder(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    if (path.empty()) return;
    std::error_code error;
    // status follows links, so a folder, or a link to one, returns at once.
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::directory) return;
    // The loop case has to be recorded here, because symlink_status below overwrites the error
    // code.
    const bool loop = error == std::errc::too_many_symbolic_link_levels;
    const fs::file_type entry = fs::symlink_status(path, error).type();
    // A dangling link reaches this branch with status not_found and entry symlink, which gives "a
    // symbolic link to nothing".
    if (entry != fs::file_type::not_found && entry != fs::file_type::none) {
        const auto kind = [](fs::file_type type) -> std::string {
            if (type == fs::file_type::regular) return "a file";
            if (type == fs::file_type::not_found || type == fs::file_type::none) return "nothing";
            return fileKindName(type);
        };
        const std::string what = loop                              ? "a symbolic link in a loop of links"
                                 : entry == fs::file_type::symlink ? "a symbolic link to " + kind(status.type())
                                                                   : kind(entry);
        koTerminal::exitProgram("Could not create folder: " + koTerminal::escapeControl(path.string()) + ": " + what +
                                " stands there.");
    }
    // The recursion stops at an empty parent of a relative path, or at a parent that is already a
    // folder.
    createFolder(path.parent_path());
    // create_directory returns false without an error when the folder already stands there, so
    // that case passes.
    if (!fs::create_directory(path, error) && error)
        koTerminal::exitProgram("Could not create folder: " + koTerminal::escapeControl(path.string()) +
                                ", errno:" + std::to_string(error.value()));
}

void createDirectories(const std::filesystem::path& path) {
    // The recursion stops at the first ancestor that exists, or at the empty parent of a relative
    // path.
    if (path.empty() || std::filesystem::exists(path)) return;
    createDirectories(path.parent_path());
    std::filesystem::create_directory(path);
}

} // namespace koML
