#pragma once

#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

namespace koTerminal {

// The one fatal-error path of the program. With a message: writes colour red, the message,
// colour reset and a newline to standard output (after a newline that ends the line of a progress
// bar being drawn, see setLineUnfinished), flushes standard output and standard error
// and ends the process with status 1. The temporary files and staging folders still being
// written (koML::registerTemporary) are removed first. Without a message: writes nothing and ends with status 0
// (an empty text is a message). Safe from any thread: the process ends with std::_Exit, so no
// static destructor races a worker that is still running. Texts taken from data (cells, names,
// paths) must be passed through escapeControl() before they become part of a message. During a
// trial on the calling thread (runTrial) it ends the trial instead.
[[noreturn]] void exitProgram(std::optional<std::string> message = std::nullopt);

// A trial: checks run ahead of their place in a run, for the refusals among them. While `checks`
// run on this thread, exitProgram on this thread ends nothing: it leaves the checks, and runTrial
// returns false; so does any std::exception they raise. The run makes the same checks again at
// their own place and reports a fault there, after what the run prints before it. refuse() ends
// the program even during a trial. Returns true when the checks ran through. Trials may nest.
bool runTrial(void (*checks)(void*), void* context);
template <class Checks>
bool runTrial(Checks&& checks) {
    return runTrial([](void* context) { (*static_cast<std::remove_reference_t<Checks>*>(context))(); },
                    static_cast<void*>(&checks));
}

// exitProgram for a refusal that stands wherever it is met: settings that can never produce a
// sound run are refused before any work, also when a trial meets them. Under a RefusalHeading of
// this thread, its line is printed above the message.
[[noreturn]] void refuse(std::string message);

// Says where a refusal comes from when its own text cannot (settings judged ahead of the run that
// would read them, say): while the object lives, a refusal (refuse) met on the thread that made it
// prints what `write` writes to standard output, and a newline, above its message. Nothing else
// prints it: exitProgram does not, nor the test mode of exitProgram. `write` is called only then,
// so it may describe state that changes while the heading lives. Headings nest: the innermost one
// is printed.
class RefusalHeading {
public:
    explicit RefusalHeading(std::function<void(std::ostream&)> write);
    ~RefusalHeading();
    RefusalHeading(const RefusalHeading&) = delete;
    RefusalHeading& operator=(const RefusalHeading&) = delete;

    void write(std::ostream& stream) const { writer(stream); }

private:
    std::function<void(std::ostream&)> writer;
    const RefusalHeading* outer;
};

// The message of an exception that nothing caught: "Out of memory." for an exhausted memory,
// "Out of memory: a thread could not be started (" + what + ")." when oneTBB could not start a
// worker thread, "File system error: " + what, "Unexpected error: " + what for any other
// std::exception and "Unexpected error." for anything else.
std::string unexpectedExceptionMessage(const std::exception_ptr& error);

// Ends the process through exitProgram with the message of the exception being handled (as
// unexpectedExceptionMessage gives it); installed as the terminate handler, so that an exception
// escaping a worker thread of oneTBB (a thread that cannot start, an exhausted memory) ends the
// run with a message and status 1 instead of an abort.
[[noreturn]] void exitOnUncaughtException() noexcept;

// The console lock: held by a worker thread while it draws on standard output (the progress bar)
// and by the time-stamping buffer of standard output for each write, and taken by exitProgram for
// good, so that the fatal message is the last thing written.
// Recursive, so that a thread that fails while drawing still reaches its message.
std::recursive_mutex& consoleMutex();

// Notes whether the current line of standard output is left unfinished by a progress bar (drawn
// without a newline after it). Called with the console lock held; exitProgram, which reads it under
// that lock, then starts its message on a line of its own instead of after the bar.
void setLineUnfinished(bool unfinished);

// Thrown by exitProgram instead of ending the process while the test mode is on
// (see testing::setExitThrows). Deliberately not a std::exception, so that generic handlers of
// library errors do not swallow it.
struct ExitException {
    std::optional<std::string> message; // the message exitProgram was given
    int status = 0;                     // the status the process would have ended with
};

namespace testing {
// Test mode of exitProgram, for in-process tests and fuzz targets only (not reachable from the
// command line): when on, exitProgram prints nothing and throws ExitException.
void setExitThrows(bool on);
bool exitThrows();
} // namespace testing

// Stream manipulators writing an ANSI colour code ("\x1b[31m" red, "[32m" green, "[33m" yellow,
// "[34m" blue, "[00m" reset). The code is written only when the stream object is std::cout and
// standard output is a terminal, or std::cerr / std::clog and standard error is a terminal, or
// when the stream's colour flag is set (setColourFlag). Any other stream gets nothing. The code is
// written unformatted: a pending field width is left for the next item, so a table lines up the same
// on a terminal and in a file.
std::ostream& colourRed(std::ostream& stream);
std::ostream& colourGreen(std::ostream& stream);
std::ostream& colourYellow(std::ostream& stream);
std::ostream& colourBlue(std::ostream& stream);
std::ostream& colourReset(std::ostream& stream);

// Per-stream colour flag (a word slot of the stream): forces colour codes into that stream,
// whatever it is connected to. Off by default; used by output that is tested in memory.
void setColourFlag(std::ostream& stream, bool on);
// True when the colour manipulators write their codes into this stream.
bool colourEnabled(std::ostream& stream);

// A text that prints itself centred in the stream's current field width: with length n below
// the width w, floor((w - n) / 2) fill characters before it and the rest after it; a text that
// does not fit is written whole, unpadded. The field width is consumed.
struct tCentred {
    std::string text;
    explicit tCentred(const std::string& text) : text(text) {}
};
std::ostream& operator<<(std::ostream& stream, const tCentred& centred);

// A text taken from data, made safe for the terminal: every control character (below 0x20, and
// 0x7f) is written as an escape ("\r", "\n", "\t", "\\x1b", ...), and so is every byte that is
// not part of a well-formed UTF-8 character ("\\xe9"); a backslash stays as it is. Texts of
// well-formed UTF-8 without control characters come back unchanged.
std::string escapeControl(std::string_view text);

} // namespace koTerminal
