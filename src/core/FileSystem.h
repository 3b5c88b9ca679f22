#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace koML {

// Creates the folder and every missing ancestor, outermost first. An empty path, or a path at
// which anything exists already (a folder, a file, ...), is left alone. File-system failures are
// raised as std::filesystem::filesystem_error.
void createDirectories(const std::filesystem::path& path);

// The whole file as text. Ends the program with "Could not open file: " + path when it cannot be
// opened and "Could not read file: " + path when reading fails part-way, so a file is never taken
// for its first part.
std::string readWholeFile(const std::filesystem::path& path);

// The whole-or-nothing writer every file the program writes goes through. Output goes to a new
// temporary file in the target's folder; commit() flushes and closes it, checking each step, and
// renames it into place. Any failure (full disk, missing folder, ...) removes the temporary file
// and ends the program with a message, so the previous file at the target stays as it was.
// Destroying an uncommitted AtomicFile (an exception unwound past it) removes the temporary file.
//
// Messages: "Could not create/open file: " + target + ", errno:" + number when the temporary file
// cannot be created; "Could not write file: " + target + ", errno:" + number when a write, flush,
// close or the final rename fails.
class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(std::string_view text);
    void write(const char* data, std::size_t size);
    void put(char c);
    // Flushes, closes and renames the temporary file into place. Call once, after the last write.
    void commit();

    const std::filesystem::path& target() const { return targetPath; }

private:
    [[noreturn]] void fail(const char* what, int error);
    void discard() noexcept;

    std::filesystem::path targetPath;
    std::filesystem::path temporaryPath;
    std::FILE* file = nullptr;
    bool committed = false;
};

// Writes the whole text to the file through an AtomicFile.
void writeFileAtomically(const std::filesystem::path& target, std::string_view contents);

} // namespace koML
