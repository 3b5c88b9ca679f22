#include "core/Startup.h"

#include "core/ArenaPool.h"
#include "core/Terminal.h"

#include <optional>
#include <tbb/global_control.h>
#include <algorithm>
#include <csignal>
#include <exception>
#include <sched.h>
#include <thread>
#include <xmmintrin.h>
#include <pmmintrin.h>

namespace Basics {

namespace {

// The processors of the process's CPU affinity; the hardware concurrency where the affinity cannot
// be read (a machine of more processors than a cpu_set_t holds).
unsigned affinityCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
    return std::thread::hardware_concurrency();
}

} // namespace

unsigned usableCores() {
    static const unsigned cores = std::clamp(affinityCores(), 1u, maxConcurrency);
    return cores;
}

struct ProcessSetup::Impl {
    // Held so that the end of the run can wait for oneTBB's worker threads: a worker still waking up
    // while the process tears down its static objects can call into destroyed scheduler objects
    // (seen as "pure virtual method called" when thread starts are slowed by a memory limit).
    tbb::task_scheduler_handle scheduler{tbb::attach{}};
    // All the threads oneTBB may run at once, the callers' included: one per core the process may
    // use, at most 16. Arenas are made no larger (arenaConcurrency), so none asks for more workers
    // than there are and oneTBB has no warning to print; on a machine of one core there is no
    // worker at all.
    std::optional<tbb::global_control> parallelism{std::in_place, tbb::global_control::max_allowed_parallelism,
                                                   usableCores()};

    // The wait runs while the limit is in force: workers past the limit in force are not woken to
    // end, so under a lower one (oneTBB's default, were this limit lifted first) the wait could never
    // return.
    ~Impl() {
        // The idle arenas would hold their workers' references: ended first.
        releasePooledArenas();
        // Returns false when the workers cannot be waited for (another thread still uses oneTBB);
        // the process then ends as it would have without the wait.
        (void)tbb::finalize(scheduler, std::nothrow);
    }
};

ProcessSetup::ProcessSetup() {
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
    // Past a file-size limit (ulimit -f) a write then fails with EFBIG instead of ending the
    // process, so the whole-or-nothing writers report it and remove their temporary files.
    std::signal(SIGXFSZ, SIG_IGN);
    std::set_terminate(koTerminal::exitOnUncaughtException);
    impl = std::make_unique<Impl>();
}

ProcessSetup::~ProcessSetup() = default;

} // namespace Basics
