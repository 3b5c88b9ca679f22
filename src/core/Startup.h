#pragma once

#include <memory>

namespace Basics {

// Process-wide settings made once, first thing in main (the executable's and the test
// runner's): denormal results and inputs flush to zero, a file-size limit fails writes
// instead of ending the process (SIGXFSZ ignored), and oneTBB makes no more threads in all
// than usableCores(). Keep the returned object alive until main returns.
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

// The cores this process may run on: the processors of its CPU affinity (so that taskset and a
// container's CPU set count), at least 1 and at most maxConcurrency. Read once, on the first call
// (ProcessSetup makes it).
unsigned usableCores();

// The concurrency a task arena built for `threads` (1 or maxConcurrency) runs with: no more threads
// than the process has cores, since more only take turns on them, and each short loop would pay
// for waking and putting to sleep the threads that wait. On a machine of 16 cores or more, an arena
// built for 16 has 16 threads. What an algorithm does per arena (the trees of a stage, the batches
// of rows) follows `threads`, never this, so the results do not depend on the machine.
inline unsigned arenaConcurrency(unsigned threads) {
    const unsigned cores = usableCores();
    return threads < cores ? threads : cores;
}

} // namespace Basics
