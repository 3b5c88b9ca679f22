#include "core/FileSystem.h"

#include "core/Random.h"
#include "core/Terminal.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace koML {

std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream.is_open()) koTerminal::exitProgram("Could not open file: " + koTerminal::escapeControl(path.string()));
    std::string text;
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

void createDirectories(const std::filesystem::path& path) {
    if (path.empty() || std::filesystem::exists(path)) return;
    createDirectories(path.parent_path());
    std::filesystem::create_directory(path);
}

namespace {

std::string errnoMessage(const char* what, const std::filesystem::path& target, int error) {
    return std::string(what) + koTerminal::escapeControl(target.string()) + ", errno:" + std::to_string(error);
}

// A fresh name beside the target: hidden, and unique per process, call and random draw.
std::filesystem::path temporaryNameFor(const std::filesystem::path& target) {
    static std::atomic<std::uint64_t> counter{0};
    const std::uint64_t number = counter.fetch_add(1);
    const std::string name = "." + target.filename().string() + ".tmp-" + std::to_string(getpid()) + "-" +
                             std::to_string(number) + "-" + std::to_string(randomInt(0, 0xffffffffull));
    return target.parent_path() / name;
}

} // namespace

AtomicFile::AtomicFile(std::filesystem::path target) : targetPath(std::move(target)) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = temporaryNameFor(targetPath);
        const int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            const int error = errno;
            temporaryPath.clear();
            koTerminal::exitProgram(errnoMessage("Could not create/open file: ", targetPath, error));
        }
        file = ::fdopen(fd, "w");
        if (file == nullptr) {
            const int error = errno;
            ::close(fd);
            fail("create", error);
        }
        std::setvbuf(file, nullptr, _IOFBF, 65536);
        return;
    }
    temporaryPath.clear();
    koTerminal::exitProgram(errnoMessage("Could not create/open file: ", targetPath, EEXIST));
}

AtomicFile::~AtomicFile() {
    if (!committed) discard();
}

void AtomicFile::discard() noexcept {
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
    if (!temporaryPath.empty()) {
        ::unlink(temporaryPath.c_str());
        temporaryPath.clear();
    }
}

void AtomicFile::fail(const char* /*what*/, int error) {
    discard();
    committed = true; // nothing left to clean up
    koTerminal::exitProgram(errnoMessage("Could not write file: ", targetPath, error));
}

void AtomicFile::write(const char* data, std::size_t size) {
    if (size == 0) return;
    if (file == nullptr) fail("write", EBADF);
    if (std::fwrite(data, 1, size, file) != size) fail("write", errno != 0 ? errno : EIO);
}

void AtomicFile::write(std::string_view text) { write(text.data(), text.size()); }

void AtomicFile::put(char c) {
    if (file == nullptr) fail("write", EBADF);
    if (std::fputc(c, file) == EOF) fail("write", errno != 0 ? errno : EIO);
}

void AtomicFile::commit() {
    if (file == nullptr) fail("commit", EBADF);
    if (std::fflush(file) != 0) fail("flush", errno != 0 ? errno : EIO);
    std::FILE* closing = file;
    file = nullptr;
    if (std::fclose(closing) != 0) fail("close", errno != 0 ? errno : EIO);
    if (std::rename(temporaryPath.c_str(), targetPath.c_str()) != 0) fail("rename", errno);
    temporaryPath.clear();
    committed = true;
}

void writeFileAtomically(const std::filesystem::path& target, std::string_view contents) {
    AtomicFile file(target);
    file.write(contents);
    file.commit();
}

} // namespace koML
