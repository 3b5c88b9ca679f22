#pragma once

// Scratch folders for tests: a fresh folder under the system's temporary directory, removed with
// everything in it when the object goes; a scope that makes a folder the working directory; and
// whole-file reading and writing.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace tovanTest {

class TempFolder {
public:
    TempFolder() {
        static std::atomic<unsigned> counter{0};
        const std::string name = "tovan-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        folder = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return folder / name; }

    // Writes a file (folders created as needed) and returns its path.
    std::filesystem::path write(const std::filesystem::path& name, std::string_view contents) const {
        const std::filesystem::path file = folder / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream stream(file, std::ios::binary);
        stream.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        return file;
    }

private:
    std::filesystem::path folder;
};

// Makes `folder` the current working directory for the scope's lifetime.
// (The JSON readers look for json-schemata/ in the working directory: see withSchemaFolder.)
class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const std::filesystem::path& folder) : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~ScopedWorkingDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
    }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    std::filesystem::path previous;
};

// Links the working directory's schema folder (the build folder's copy) into `folder` unless it
// has one already, and returns `folder`: for a scratch folder made the working directory.
inline const std::filesystem::path& withSchemaFolder(const std::filesystem::path& folder) {
    if (!std::filesystem::exists(folder / "json-schemata"))
        std::filesystem::create_directory_symlink(std::filesystem::current_path() / "json-schemata",
                                                  folder / "json-schemata");
    return folder;
}

// Reads a whole file (empty when it cannot be read).
inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Writes a whole file, replacing what it held (its folder must exist).
inline void writeFile(const std::filesystem::path& file, std::string_view contents) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

} // namespace tovanTest
