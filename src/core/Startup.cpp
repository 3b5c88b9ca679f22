#include "core/Startup.h"

#include "core/Terminal.h"

#include <tbb/global_control.h>
#include <csignal>
#include <exception>
#include <xmmintrin.h>
#include <pmmintrin.h>

namespace Basics {

struct ProcessSetup::Impl {
    // Without this oneTBB caps workers at the core count and warns when an arena of 16 is made.
    tbb::global_control parallelism{tbb::global_control::max_allowed_parallelism, maxConcurrency};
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
