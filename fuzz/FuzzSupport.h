#pragma once

// What every fuzz target shares: a scratch working folder holding a copy of the schema folder,
// quiet standard streams, exitProgram's test mode, and the rule that tells an expected refusal
// from a fault.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Terminal.h"

namespace tovanFuzz {

// Called once per process, before the first input: turns exitProgram's test mode on (an exit
// throws koTerminal::ExitException), makes the denormal and parallelism settings of the
// executable (with oneTBB limited to the calling thread, so one fuzzer uses one core and a run
// repeats), sends standard output and error to nowhere, and makes a fresh temporary folder holding
// "json-schemata/" and the target's fixture folder (fuzz/fixtures/<fixture>, when given). The
// folder is removed when the process ends normally.
void setUp(std::string_view fixture = {});

// That folder (absolute). Readers run with it as the working directory (see runReader), so that
// they find the schema folder; between runs the working directory is the fuzzer's own.
const std::filesystem::path& workFolder();

// Makes the work folder the working directory for its lifetime.
class InWorkFolder {
public:
    InWorkFolder();
    ~InWorkFolder();
    InWorkFolder(const InWorkFolder&) = delete;
    InWorkFolder& operator=(const InWorkFolder&) = delete;

private:
    std::filesystem::path previous;
};

// The folder of one input: "run/" in the work folder, emptied and made afresh.
std::filesystem::path freshRunFolder();

// Writes a whole file, creating its folder.
void writeFile(const std::filesystem::path& path, std::string_view contents);

// Reports a fault (an exception no reader may let escape) and aborts, so that the fuzzer keeps
// the input.
[[noreturn]] void fault(const std::string& what);

// Prints the refusal on standard error when the environment variable TOVAN_FUZZ_SHOW is set (for
// looking at what a corpus does); silent otherwise.
void showRefusal(const std::string& message);

// Runs one reader call. Bad input must end in a refusal: exitProgram (ExitException) or a
// file-system error, which the executable reports as a message with status 1. Any other exception
// is a reader that relied on the executable's last-resort handler (an unchecked variant or
// container access, a failed conversion, ...) and counts as a fault.
template <class F>
void runReader(F&& body) {
    InWorkFolder inWorkFolder;
    try {
        std::forward<F>(body)();
    } catch (const koTerminal::ExitException& e) {
        showRefusal(e.message.value_or("<exit without a message>"));
    } catch (const std::filesystem::filesystem_error& e) {
        showRefusal(e.what());
    } catch (const std::exception& e) {
        fault(std::string("unexpected exception: ") + e.what());
    } catch (...) {
        fault("unexpected exception of unknown type");
    }
}

// The input as text.
inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// An input split into named files: lines of the form "@@ <name>" start a file, which holds the
// lines up to the next such line (the line break before a "@@ " line belongs to the marker).
// Names are kept only when they are relative paths of at most six segments of
// [A-Za-z0-9._-] that are neither "." nor "..", so no input writes outside its run folder.
struct tArchiveEntry {
    std::string name;
    std::string contents;
};
std::vector<tArchiveEntry> splitArchive(std::string_view input);

} // namespace tovanFuzz
