#include "core/OwnEntries.h"

#include "core/Terminal.h"

#include <string>
#include <system_error>

namespace koML {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void failOn(const char* what, const fs::path& path, const std::error_code& error) {
    koTerminal::exitProgram(std::string(what) + koTerminal::escapeControl(path.string()) +
                            ", errno:" + std::to_string(error.value()));
}

} // namespace

tOwnEntry judgeOwnEntry(const fs::path& path, tOwnKind kind) {
    std::error_code error;
    const fs::file_type type = fs::symlink_status(path, error).type();
    if (type == fs::file_type::not_found || type == fs::file_type::none) return tOwnEntry::absent;
    if (kind == tOwnKind::folder) return type == fs::file_type::directory ? tOwnEntry::fit : tOwnEntry::replaceable;
    if (type == fs::file_type::regular) return tOwnEntry::fit;
    return type == fs::file_type::directory ? tOwnEntry::unreplaceable : tOwnEntry::replaceable;
}

void refuseUnreplaceable(const fs::path& path, tOwnEntry entry, const char* writer) {
    if (entry != tOwnEntry::unreplaceable) return;
    koTerminal::exitProgram(koTerminal::escapeControl(path.string()) + " is a folder, where " + writer +
                            " writes a file of its own; move or remove it.");
}

void makeOwnFolder(const fs::path& path) {
    std::error_code error;
    switch (judgeOwnEntry(path, tOwnKind::folder)) {
    case tOwnEntry::fit:
        return;
    case tOwnEntry::replaceable:
        if (!fs::remove(path, error) && error) failOn("Could not remove file: ", path, error);
        break;
    default:
        break;
    }
    if (!fs::create_directory(path, error) && error) failOn("Could not create folder: ", path, error);
}

void removeReplaceableFile(const fs::path& path) {
    if (judgeOwnEntry(path, tOwnKind::file) != tOwnEntry::replaceable) return;
    std::error_code error;
    if (!fs::remove(path, error) && error) failOn("Could not remove file: ", path, error);
}

} // namespace koML
