#include "core/Terminal.h"

#include "core/Temporaries.h"
#include "core/Utf8.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <iostream>
#include <mutex>
#include <unistd.h>
#include <utility>

namespace koTerminal {

namespace {

std::atomic<bool> exitThrowsFlag{false};

// How many trials run on this thread (runTrial): exitProgram leaves the innermost one.
thread_local int trialDepth = 0;
// Thrown by exitProgram during a trial; caught by runTrial alone.
struct tTrialExit {};

// The innermost RefusalHeading of this thread.
thread_local const RefusalHeading* refusalHeading = nullptr;

// Guarded by the console lock.
bool lineUnfinished = false;

// The word slot of every stream that holds its colour flag.
int colourFlagSlot() {
    static const int slot = std::ios_base::xalloc();
    return slot;
}

// The C stream behind a standard stream object, by the object's identity (not its buffer).
std::FILE* standardFileOf(const std::ostream& stream) {
    if (&stream == &std::cout) return stdout;
    if (&stream == &std::cerr || &stream == &std::clog) return stderr;
    return nullptr;
}

std::ostream& writeColour(std::ostream& stream, const char* code) {
    if (colourEnabled(stream)) stream.write(code, 5);
    return stream;
}

} // namespace

bool colourEnabled(std::ostream& stream) {
    if (stream.iword(colourFlagSlot()) != 0) return true;
    std::FILE* file = standardFileOf(stream);
    return file != nullptr && isatty(fileno(file)) != 0;
}

void setColourFlag(std::ostream& stream, bool on) { stream.iword(colourFlagSlot()) = on ? 1 : 0; }

std::ostream& colourRed(std::ostream& stream) { return writeColour(stream, "\x1b[31m"); }
std::ostream& colourGreen(std::ostream& stream) { return writeColour(stream, "\x1b[32m"); }
std::ostream& colourYellow(std::ostream& stream) { return writeColour(stream, "\x1b[33m"); }
std::ostream& colourBlue(std::ostream& stream) { return writeColour(stream, "\x1b[34m"); }
std::ostream& colourReset(std::ostream& stream) { return writeColour(stream, "\x1b[00m"); }

std::recursive_mutex& consoleMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

void setLineUnfinished(bool unfinished) { lineUnfinished = unfinished; }

bool runTrial(void (*checks)(void*), void* context) {
    struct tDepth {
        tDepth() { ++trialDepth; }
        ~tDepth() { --trialDepth; }
    } depth;
    try {
        checks(context);
        return true;
    } catch (const tTrialExit&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

RefusalHeading::RefusalHeading(std::function<void(std::ostream&)> write)
    : writer(std::move(write)), outer(std::exchange(refusalHeading, this)) {}

RefusalHeading::~RefusalHeading() { refusalHeading = outer; }

namespace {

// exitProgram outside any trial, with the line of a heading above the message.
[[noreturn]] void endProgram(std::optional<std::string> message, const RefusalHeading* heading) {
    const int status = message ? 1 : 0;
    if (exitThrowsFlag.load()) throw ExitException{std::move(message), status};
    // The first thread to fail prints its message and ends the process; any other thread that
    // fails or draws meanwhile waits here (or drops its drawing) until the process is gone.
    consoleMutex().lock();
    // Whatever was being written is incomplete: no half-written file stays behind.
    koML::removeTemporaries();
    if (message) {
        if (lineUnfinished) std::cout << std::cout.widen('\n');
        if (heading != nullptr) {
            heading->write(std::cout);
            std::cout << std::cout.widen('\n');
        }
        std::cout << colourRed;
        std::cout << message->c_str(); // the message ends at its first NUL
        std::cout << colourReset;
        std::cout << std::cout.widen('\n');
    }
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace

void refuse(std::string message) {
    // The trials of this thread are over: the process ends (or, in the test mode, the exception
    // passes them), and a trial caught on the way out counts its depth back.
    struct tOutsideTrials {
        int saved = std::exchange(trialDepth, 0);
        ~tOutsideTrials() { trialDepth = saved; }
    } outside;
    endProgram(std::move(message), refusalHeading);
}

void exitProgram(std::optional<std::string> message) {
    if (trialDepth > 0) throw tTrialExit{};
    endProgram(std::move(message), nullptr);
}

std::string unexpectedExceptionMessage(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return "Out of memory.";
    } catch (const std::filesystem::filesystem_error& e) {
        return "File system error: " + escapeControl(e.what());
    } catch (const std::exception& e) {
        // oneTBB's text when a worker thread cannot be started (no memory for its stack, a limit
        // on threads).
        if (std::string_view(e.what()).starts_with("pthread_create"))
            return "Out of memory: a thread could not be started (" + escapeControl(e.what()) + ").";
        return "Unexpected error: " + escapeControl(e.what());
    } catch (...) {
        return "Unexpected error.";
    }
}

void exitOnUncaughtException() noexcept {
    const std::exception_ptr error = std::current_exception();
    try {
        exitProgram(error ? unexpectedExceptionMessage(error) : std::string("Unexpected error."));
    } catch (...) {
        // No memory left even for the message: this one fits the string object itself.
        exitProgram(std::string("Out of memory."));
    }
}

namespace testing {
void setExitThrows(bool on) { exitThrowsFlag.store(on); }
bool exitThrows() { return exitThrowsFlag.load(); }
} // namespace testing

std::ostream& operator<<(std::ostream& stream, const tCentred& centred) {
    const std::streamsize width = stream.width();
    const std::streamsize length = static_cast<std::streamsize>(centred.text.size());
    if (length < width) {
        const std::streamsize left = (length + width) / 2;
        stream.width(left);
        stream << centred.text;
        stream.width(width - left);
        stream << "";
    } else {
        stream.width(0);
        stream << centred.text;
    }
    return stream;
}

std::string escapeControl(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string result;
    result.reserve(text.size());
    auto escapeByte = [&result](unsigned char u) {
        result += "\\x";
        result.push_back(hex[u >> 4]);
        result.push_back(hex[u & 0xf]);
    };
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            // A well-formed UTF-8 character stays; a byte of anything else is escaped.
            const std::size_t length = koML::utf8SequenceLength(text, at);
            if (length == 0) {
                escapeByte(u);
                ++at;
            } else {
                result.append(text.substr(at, length));
                at += length;
            }
            continue;
        }
        ++at;
        if (u >= 0x20 && u != 0x7f) {
            result.push_back(c);
            continue;
        }
        switch (c) {
        case '\n': result += "\\n"; break;
        case '\r': result += "\\r"; break;
        case '\t': result += "\\t"; break;
        default: escapeByte(u);
        }
    }
    return result;
}

} // namespace koTerminal
