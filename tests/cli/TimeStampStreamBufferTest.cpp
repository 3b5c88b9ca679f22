/*
 * Tests koTimeStampStreamBuffer, which takes over a stream's buffer while it lives and writes a
 * bracketed clock time before each line start. Lines end at a newline or a carriage return, and
 * the previous buffer is put back when the object goes. stamped runs one write through a fresh
 * buffer and returns what reached the string. The last test runs in a child process and checks
 * that a fatal exit from the main thread is written whole and last, while another thread keeps
 * writing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <thread>

#include "cli/TimeStampStreamBuffer.h"
#include "core/Terminal.h"
#include "support/TempFolder.h"

namespace {

// Matches "[HH:MM:SS] ". The seconds digit goes up to 6, which lets a leap second of 60 match.
const std::string stamp = R"(\[[0-2][0-9]:[0-5][0-9]:[0-6][0-9]\] )";

std::string stamped(const std::string& written) {
    std::ostringstream sink;
    {
        koTerminal::koTimeStampStreamBuffer buffer(sink);
        sink << written << std::flush;
    }
    return sink.str();
}

} // namespace

TEST(TimeStampStreamBuffer, StampsEveryLineStart) {
    struct Case {
        std::string written;
        std::string pattern;
    };
    const Case cases[] = {
        {"a\nb\n", stamp + "a\n" + stamp + "b\n"},
        {"\n", stamp + "\n"},
        // A carriage return ends a line too; one at line start is itself stamped.
        {"x\ry", stamp + "x\r" + stamp + "y"},
        {"\r", stamp + "\r"},
        {"\x1b[31mred\n", stamp + "\x1b\\[31mred\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const std::string output = stamped(c.written);
        EXPECT_TRUE(std::regex_match(output, std::regex(c.pattern))) << output;
    }
}

TEST(TimeStampStreamBuffer, RestoresThePreviousBuffer) {
    std::ostringstream sink;
    std::ostream& stream = sink; // the stream's installed buffer, not the string buffer member
    std::streambuf* previous = stream.rdbuf();
    {
        koTerminal::koTimeStampStreamBuffer buffer(sink);
        EXPECT_NE(stream.rdbuf(), previous);
        sink << "inside\n";
    }
    EXPECT_EQ(stream.rdbuf(), previous);
    // Written after the buffer is gone, so it carries no stamp.
    sink << "after\n";
    EXPECT_TRUE(std::regex_match(sink.str(), std::regex(stamp + "inside\nafter\n")));
    // A later buffer starts again at line start.
    {
        koTerminal::koTimeStampStreamBuffer buffer(sink);
        sink << "again";
    }
    EXPECT_TRUE(std::regex_search(sink.str(), std::regex("after\n" + stamp + "again$")));
}

// A worker that fails while the main thread is writing: the fatal message comes out whole, and
// nothing is written after it.
TEST(TimeStampStreamBuffer, AFatalMessageFromAnotherThreadIsWholeAndLast) {
    tovanTest::TempFolder scratch;
    const auto file = scratch / "console.txt";
    // EXPECT_EXIT runs the block in a child process. The parent reads the file only after the
    // child has ended with status 1.
    EXPECT_EXIT(
        {
            std::ofstream out(file);
            std::cout.rdbuf(out.rdbuf());
            koTerminal::koTimeStampStreamBuffer buffer(std::cout);
            std::thread writer([] {
                // This loop never ends on its own, so only the program exit stops it.
                for (;;) std::cout << "abcdefghijklmnopqrstuvwxyz\n";
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            koTerminal::exitProgram(std::string("Out of memory: the whole message."));
        },
        testing::ExitedWithCode(1), "");
    const std::string text = tovanTest::readFile(file);
    const std::size_t at = text.find("Out of memory: the whole message.\n");
    ASSERT_NE(at, std::string::npos) << text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
    // The message must end the file: no writer output may follow it.
    EXPECT_EQ(at + std::string("Out of memory: the whole message.\n").size(), text.size());
}
