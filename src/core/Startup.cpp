#include "core/Startup.h"

#include "core/Terminal.h"

#include <optional>
#include <tbb/global_control.h>
#include <csignal>
#include <exception>
#include <xmmintrin.h>
#include <pmmintrin.h>

namespace Basics {

struct ProcessSetup::Impl {
    // Held so that the end of the run can wait for oneTBB's worker threads: a worker still waking up
    // while the process tears down its static objects can call into destroyed scheduler objects
    // (seen as "pure virtual method called" when thread starts are slowed by a memory limit).
    tbb::task_scheduler_handle scheduler{tbb::attach{}};
    // Without this oneTBB caps workers at the core count and warns when an arena of 16 is made.
    std::optional<tbb::global_control> parallelism{std::in_place, tbb::global_control::max_allowed_parallelism,
                                                   maxConcurrency};

    // The limit stays in force while the workers are waited for: lowered back to the default first,
    // it is 1 on a one-core machine, no worker is woken to end, and the wait never returns.
    ~Impl() {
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
