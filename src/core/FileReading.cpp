#include "core/FileReading.h"

#include "core/HugePages.h"
#include "core/Terminal.h"

#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace koML {

void refuseFolder(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        koTerminal::exitProgram("Could not open file: " + koTerminal::escapeControl(path.string()) +
                                ": it is a folder, not a file.");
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

} // namespace koML
