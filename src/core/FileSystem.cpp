#include "core/FileSystem.h"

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

void createDirectories(const std::filesystem::path& path) {
    if (path.empty() || std::filesystem::exists(path)) return;
    createDirectories(path.parent_path());
    std::filesystem::create_directory(path);
}

} // namespace koML
