#pragma once

#include <memory>

namespace Basics {

// Process-wide settings made once, first thing in main (the executable's and the test
// runner's): denormal results and inputs flush to zero, a file-size limit fails writes
// instead of ending the process (SIGXFSZ ignored), and oneTBB may run arenas of 16 threads
// whatever the core count. Keep the returned object alive until main returns.
class ProcessSetup {
public:
    ProcessSetup();
    ~ProcessSetup();
    ProcessSetup(const ProcessSetup&) = delete;
    ProcessSetup& operator=(const ProcessSetup&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The maximum concurrency of every task arena the program creates.
inline constexpr unsigned maxConcurrency = 16;

} // namespace Basics
