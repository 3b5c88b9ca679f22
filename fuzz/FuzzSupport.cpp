/*
 * Prepares a fuzzing process once and gives fuzz targets their per-input file handling. setUp runs
 * all work on one thread, discards std::cout and std::cerr, and creates a temporary work folder
 * that holds copies of the JSON schemata and the named fixture; that folder is removed at exit.
 * setUp must run before workFolder, InWorkFolder, freshRunFolder or writeFile are used. For each
 * input, freshRunFolder gives an empty "run" subfolder, and splitArchive cuts one input into named
 * files to write there.
 */
#include "FuzzSupport.h"

#include <tbb/global_control.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <streambuf>
#include <system_error>
#include <unistd.h>

#include "core/Startup.h"

#ifndef TOVAN_SOURCE_DIR
#error "TOVAN_SOURCE_DIR must name the source folder"
#endif

namespace tovanFuzz {

namespace fs = std::filesystem;

namespace {

// Swallows everything written to it.
class NullBuffer : public std::streambuf {
protected:
    // Reporting success for every character and every block keeps the streams from ever entering a
    // failed state.
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

fs::path& workFolderPath() {
    static fs::path folder;
    return folder;
}

void removeWorkFolder() {
    std::error_code ignored;
    fs::remove_all(workFolderPath(), ignored);
}

fs::path makeWorkFolder() {
    std::string pattern = (fs::temp_directory_path() / "tovan-fuzz-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why the pattern is a mutable string that
    // becomes the result.
    if (::mkdtemp(pattern.data()) == nullptr) fault("cannot create a temporary folder");
    return pattern;
}

bool validSegment(std::string_view segment) {
    if (segment.empty() || segment == "." || segment == "..") return false;
    for (char c : segment) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Allows at most six segments, split on '/'. "a/b" passes, while "/a" fails at its empty first
// segment and "a/../b" at its ".." segment.
bool validName(std::string_view name) {
    int segments = 0;
    while (true) {
        const std::size_t slash = name.find('/');
        if (!validSegment(name.substr(0, slash)) || ++segments > 6) return false;
        if (slash == std::string_view::npos) return true;
        name.remove_prefix(slash + 1);
    }
}

} // namespace

void setUp(std::string_view fixture) {
    static Basics::ProcessSetup setup;
    // The minimum of all live limits holds: no worker threads, every task on the caller.
    static tbb::global_control oneThread(tbb::global_control::max_allowed_parallelism, 1);
    koTerminal::testing::setExitThrows(true);

    // Never destroyed: the standard streams flush through it while the process ends.
    static NullBuffer* const nowhere = new NullBuffer;
    std::cout.rdbuf(nowhere);
    std::cerr.rdbuf(nowhere);

    workFolderPath() = makeWorkFolder();
    const fs::path source = TOVAN_SOURCE_DIR;
    fs::copy(source / "json-schemata", workFolderPath() / "json-schemata", fs::copy_options::recursive);
    if (!fixture.empty()) {
        fs::copy(source / "fuzz" / "fixtures" / fixture, workFolderPath(), fs::copy_options::recursive);
    }
    // removeWorkFolder ignores errors, so a folder that is already gone does not stop the exit.
    std::atexit(removeWorkFolder);
}

const fs::path& workFolder() { return workFolderPath(); }

InWorkFolder::InWorkFolder() : previous(fs::current_path()) { fs::current_path(workFolderPath()); }

// Errors are ignored here so that restoring the previous folder never throws from a destructor.
InWorkFolder::~InWorkFolder() {
    std::error_code ignored;
    fs::current_path(previous, ignored);
}

fs::path freshRunFolder() {
    const fs::path run = workFolderPath() / "run";
    // Files left by the previous input are removed, so each input starts from an empty folder.
    fs::remove_all(run);
    fs::create_directory(run);
    return run;
}

void writeFile(const fs::path& path, std::string_view contents) {
    // Creates any subfolders that archive names such as "a/b.json" need.
    if (!path.parent_path().empty()) fs::create_directories(path.parent_path());
    std::ofstream stream(path, std::ios::binary);
    stream.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!stream) fault("cannot write " + path.string());
}

void fault(const std::string& what) {
    // This writes to the C stream, which the null buffer set on std::cerr does not reach; it is
    // flushed before abort ends the process.
    std::fprintf(stderr, "tovan fuzz target: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

void showRefusal(const std::string& message) {
    static const bool show = std::getenv("TOVAN_FUZZ_SHOW") != nullptr;
    if (show) std::fprintf(stderr, "refused: %s\n", message.c_str());
}

std::vector<tArchiveEntry> splitArchive(std::string_view input) {
    // Marker lines: "@@ " at the start of the input or right after a line break.
    std::vector<std::size_t> markers;
    // Steps p from the start of one line to the start of the next, so only a line start can be a
    // marker.
    for (std::size_t p = 0; p < input.size(); p = input.find('\n', p) == std::string_view::npos
                                                     ? input.size()
                                                     : input.find('\n', p) + 1) {
        if (input.substr(p, 3) == "@@ ") markers.push_back(p);
    }
    std::vector<tArchiveEntry> entries;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const std::size_t lineEnd = std::min(input.find('\n', markers[i]), input.size());
        const std::string_view name = input.substr(markers[i] + 3, lineEnd - markers[i] - 3);
        const std::size_t begin = std::min(lineEnd + 1, input.size());
        // The byte before the next marker is the line break ending this entry, which is dropped.
        // For "@@ a\nxy\n@@ b\nz", the markers are at 0 and 8, so entry a is bytes 5 to 7 ("xy")
        // and entry b is "z".
        const std::size_t end = i + 1 < markers.size() ? markers[i + 1] - 1 : input.size();
        // An entry whose name fails validName is dropped together with its contents.
        if (!validName(name)) continue;
        entries.push_back({std::string(name), std::string(input.substr(begin, std::max(begin, end) - begin))});
    }
    return entries;
}

} // namespace tovanFuzz
