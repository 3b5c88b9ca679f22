#pragma once

// Scratch folders, small file helpers and console capture for the data-preparation tests.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include "core/JsonFile.h"

namespace prepTest {

namespace fs = std::filesystem;

inline fs::path fixture(const std::string& name) { return fs::path(TOVAN_SOURCE_DIR) / "tests/prep/fixtures" / name; }

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device device;
        path = fs::temp_directory_path() / ("tovan-prep-" + std::to_string(device()) + std::to_string(device()));
        fs::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    fs::path operator/(const std::string& name) const { return path / name; }

    fs::path path;
};

// Runs the test body with the working directory set to a folder, restoring it after. The
// schema folder is linked into it, since the JSON readers look for it there.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const fs::path& folder) : previous(fs::current_path()) {
        if (!fs::exists(folder / "json-schemata"))
            fs::create_directory_symlink(previous / "json-schemata", folder / "json-schemata");
        fs::current_path(folder);
    }
    ~WorkingDirectory() { fs::current_path(previous); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    fs::path previous;
};

inline void writeText(const fs::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
}

inline std::string readText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Collects what is written to standard output while it lives.
class CaptureOutput {
public:
    CaptureOutput() : previous(std::cout.rdbuf(captured.rdbuf())) {}
    ~CaptureOutput() { std::cout.rdbuf(previous); }
    CaptureOutput(const CaptureOutput&) = delete;
    CaptureOutput& operator=(const CaptureOutput&) = delete;
    std::string text() const { return captured.str(); }

private:
    std::ostringstream captured;
    std::streambuf* previous;
};

inline rapidjson::Document load(const fs::path& path) { return koML::loadJson(path); }

} // namespace prepTest
