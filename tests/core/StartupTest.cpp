#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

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
