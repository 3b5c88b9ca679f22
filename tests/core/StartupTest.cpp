#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sched.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <tbb/global_control.h>
#include <tbb/task_arena.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/Parallel.h"
#include "core/Startup.h"
#include "support/TempFolder.h"

// The runner's main flushes denormals to zero before any test runs.
TEST(ProcessSetup, DenormalsFlushToZero) {
    volatile float smallest = FLT_MIN;
    volatile float half = smallest / 2.0f;
    EXPECT_EQ(half, 0.0f);
}

// Writes past a file-size limit of 100 bytes; ends the process with status 0 when the write
// failed with EFBIG.
[[noreturn]] void writePastFileSizeLimit(const std::string& file) {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 100;
    setrlimit(RLIMIT_FSIZE, &limit);
    const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const char bytes[200] = {};
    (void)write(descriptor, bytes, sizeof bytes); // stops at the limit
    const bool failed = write(descriptor, bytes, sizeof bytes) == -1 && errno == EFBIG;
    std::_Exit(failed ? 0 : 1);
}

// Past the file-size limit a write fails (so the writers can report it and clean up) instead of
// the process being ended by SIGXFSZ.
TEST(ProcessSetup, FileSizeLimitFailsTheWrite) {
    tovanTest::TempFolder folder;
    EXPECT_EXIT(writePastFileSizeLimit((folder / "limited.txt").string()), ::testing::ExitedWithCode(0), "");
}

// oneTBB runs no more threads than the cores the process may use (its CPU affinity, at most 16):
// an arena built for 16 has one thread per core on a smaller machine and 16 on a larger one, and one
// built for 1 has the calling thread alone.
TEST(ProcessSetup, ArenasHaveNoMoreThreadsThanCores) {
    cpu_set_t affinity;
    ASSERT_EQ(sched_getaffinity(0, sizeof affinity, &affinity), 0);
    const unsigned cores = std::min(static_cast<unsigned>(CPU_COUNT(&affinity)), 16u);
    EXPECT_EQ(Basics::usableCores(), cores);
    EXPECT_EQ(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism), cores);

    std::mutex mutex;
    std::set<int> arenaSizes;
    std::set<std::thread::id> threads;
    // Every item waits a little, so that every thread the arena admits takes some.
    auto item = Basics::makeLambda([&](int) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            arenaSizes.insert(tbb::this_task_arena::max_concurrency());
            threads.insert(std::this_thread::get_id());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    Basics::Batch<16u, decltype(item)&>(item).exec(std::vector<int>(64));
    EXPECT_EQ(arenaSizes, std::set<int>{static_cast<int>(cores)});
    EXPECT_LE(threads.size(), cores);

    arenaSizes.clear();
    Basics::Batch<1u, decltype(item)&>(item).exec(std::vector<int>(4));
    EXPECT_EQ(arenaSizes, std::set<int>{1});
}
