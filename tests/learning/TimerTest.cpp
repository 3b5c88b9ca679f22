/*
 * Checks that Basics::Timer prints its start line when constructed and a stop line with whole
 * elapsed milliseconds when it leaves scope.
 */
#include "core/Timer.h"

#include "support/CaptureStdout.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

TEST(TimerTest, PrintsTheStartLineBeforeTheWorkAndTheElapsedMillisecondsAfter) {
    tovanTest::CaptureStdout output;
    std::string duringWork;
    {
        Basics::Timer timer("growing classifier");
        // Read while the timer still lives, so only the start line can be there yet.
        duringWork = output.text();
    }
    EXPECT_EQ(duringWork, "Timer(growing classifier) starts.\n");
    const std::regex expected("Timer\\(growing classifier\\) starts\\.\n"
                              "Timer\\(growing classifier\\) stops\\. Time elapsed: [0-9]+ \\(ms\\.\\)\n");
    EXPECT_TRUE(std::regex_match(output.text(), expected)) << output.text();
}

} // namespace
