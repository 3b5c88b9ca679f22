#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <new>
#include <stdexcept>
#include <system_error>

#include "cli/HandlerFrame.h"
#include "support/ExitTest.h"

namespace {

// Every exception that escapes a handler body ends the program with status 1 and a message, and the
// standard output stream gets its own buffer back.
TEST(HandlerFrame, EscapingExceptionsEndTheProgramWithAMessage) {
    const std::streambuf* before = std::cout.rdbuf();
    EXPECT_EXIT_MESSAGE(koTerminal::runHandler([] { throw std::runtime_error("boom"); }), "Unexpected error: boom");
    EXPECT_EXIT_MESSAGE(koTerminal::runHandler([] { throw std::bad_alloc(); }), "Out of memory.");
    // oneTBB's text when a thread cannot be started.
    EXPECT_EXIT_MESSAGE(
        koTerminal::runHandler([] { throw std::runtime_error("pthread_create has failed: Resource temporarily unavailable"); }),
        "Out of memory: a thread could not be started (pthread_create has failed: Resource temporarily unavailable).");
    EXPECT_EXIT_MESSAGE(koTerminal::runHandler([] { throw "whoops"; }), "Unexpected error.");
    EXPECT_EXIT_MESSAGE(koTerminal::runHandler([] { throw 3; }, false), "Unexpected error.");
    const std::string fileSystem = tovanTest::exitMessage([] {
        koTerminal::runHandler([] {
            throw std::filesystem::filesystem_error("cannot remove", std::filesystem::path("model"),
                                                    std::make_error_code(std::errc::permission_denied));
        });
    });
    EXPECT_EQ(fileSystem.rfind("File system error: ", 0), 0u) << fileSystem;
    EXPECT_NE(fileSystem.find("model"), std::string::npos) << fileSystem;
    EXPECT_EQ(std::cout.rdbuf(), before);
}

// An exit of the handler itself passes through unchanged.
TEST(HandlerFrame, ExitsOfTheBodyKeepTheirMessage) {
    EXPECT_EXIT_MESSAGE(koTerminal::runHandler([] { koTerminal::exitProgram(std::string("Unknown feature: x")); }),
                        "Unknown feature: x");
}

} // namespace
