#include "core/FileSystem.h"

#include "core/Terminal.h"

#include <string>
#include <system_error>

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

void removeRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::regular) return;
    if (!std::filesystem::remove(path, error) && error)
        koTerminal::exitProgram("Could not remove file: " + koTerminal::escapeControl(path.string()) +
                                ", errno:" + std::to_string(error.value()));
}

void createDirectories(const std::filesystem::path& path) {
    if (path.empty() || std::filesystem::exists(path)) return;
    createDirectories(path.parent_path());
    std::filesystem::create_directory(path);
}

} // namespace koML
