// Preloaded into tovan by the fault tests (LD_PRELOAD): ends the process with SIGKILL just before
// the N-th step of writing (TOVAN_KILL_AT=N), or sends it another signal there instead
// (TOVAN_KILL_SIGNAL=<number>, an interrupt the process may handle), or lists those steps by
// appending one line per step (the call and its path) to a file (TOVAN_KILL_COUNT=<file>). A step is one of the calls that change what is on disk: a
// file created (open with O_CREAT), a written stream closed, a folder made or removed, a rename,
// an unlink. Killing before every step in turn shows every state a crash can leave behind.

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<long> steps{0};

long killAt() {
    static const long n = [] {
        const char* text = std::getenv("TOVAN_KILL_AT");
        return text != nullptr ? std::atol(text) : 0L;
    }();
    return n;
}

int killSignal() {
    static const int signal = [] {
        const char* text = std::getenv("TOVAN_KILL_SIGNAL");
        return text != nullptr ? std::atoi(text) : SIGKILL;
    }();
    return signal;
}

int countDescriptor() {
    static const int descriptor = [] {
        const char* path = std::getenv("TOVAN_KILL_COUNT");
        if (path == nullptr) return -1;
        return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    }();
    return descriptor;
}

void step(const char* call, const char* path) {
    const long n = ++steps;
    if (countDescriptor() >= 0) {
        char line[512];
        const int length = std::snprintf(line, sizeof line, "%s %s\n", call, path != nullptr ? path : "");
        if (length > 0) {
            const std::size_t size = static_cast<std::size_t>(length) < sizeof line ? length : sizeof line - 1;
            line[size - 1] = '\n';
            (void)syscall(SYS_write, countDescriptor(), line, size);
        }
    }
    if (n == killAt()) (void)syscall(SYS_kill, getpid(), killSignal());
}

template <class F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

mode_t modeArgument(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    if ((flags & O_CREAT) != 0) step("open", path);
    static const auto f = real<int (*)(const char*, int, ...)>("open");
    return f(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    if ((flags & O_CREAT) != 0) step("openat", path);
    static const auto f = real<int (*)(int, const char*, int, ...)>("openat");
    return f(folder, path, flags, mode);
}

int fclose(FILE* stream) {
    const int flags = stream != nullptr ? fcntl(fileno(stream), F_GETFL) : -1;
    if (flags != -1 && (flags & O_ACCMODE) != O_RDONLY) step("fclose", nullptr);
    static const auto f = real<int (*)(FILE*)>("fclose");
    return f(stream);
}

int mkdir(const char* path, mode_t mode) {
    step("mkdir", path);
    static const auto f = real<int (*)(const char*, mode_t)>("mkdir");
    return f(path, mode);
}

int mkdirat(int folder, const char* path, mode_t mode) {
    step("mkdirat", path);
    static const auto f = real<int (*)(int, const char*, mode_t)>("mkdirat");
    return f(folder, path, mode);
}

int rmdir(const char* path) {
    step("rmdir", path);
    static const auto f = real<int (*)(const char*)>("rmdir");
    return f(path);
}

int unlink(const char* path) {
    step("unlink", path);
    static const auto f = real<int (*)(const char*)>("unlink");
    return f(path);
}

int unlinkat(int folder, const char* path, int flags) {
    step("unlinkat", path);
    static const auto f = real<int (*)(int, const char*, int)>("unlinkat");
    return f(folder, path, flags);
}

int rename(const char* from, const char* to) {
    step("rename", from);
    static const auto f = real<int (*)(const char*, const char*)>("rename");
    return f(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    step("renameat", from);
    static const auto f = real<int (*)(int, const char*, int, const char*)>("renameat");
    return f(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
    step("renameat2", from);
    static const auto f = real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return f(fromFolder, from, toFolder, to, flags);
}

} // extern "C"
