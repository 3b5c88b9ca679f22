#pragma once

// In-process tests of process-ending errors: runs a callable with koTerminal::exitProgram's test
// mode on, so that an exit becomes a koTerminal::ExitException carrying its message and status.

#include "core/Terminal.h"

#include <optional>
#include <string>
#include <utility>

namespace tovanTest {

// What a callable ended with: `exited` is false when it returned normally.
struct tExitOutcome {
    bool exited = false;
    int status = -1;
    std::optional<std::string> message;
};

// Turns exitProgram's test mode on for its lifetime (restoring the previous mode after).
class ScopedExitThrows {
public:
    ScopedExitThrows() : previous(koTerminal::testing::exitThrows()) { koTerminal::testing::setExitThrows(true); }
    ~ScopedExitThrows() { koTerminal::testing::setExitThrows(previous); }
    ScopedExitThrows(const ScopedExitThrows&) = delete;
    ScopedExitThrows& operator=(const ScopedExitThrows&) = delete;

private:
    bool previous;
};

// Runs f() and reports whether and how it ended the program.
template <class F>
tExitOutcome runCatchingExit(F&& f) {
    ScopedExitThrows mode;
    try {
        std::forward<F>(f)();
    } catch (const koTerminal::ExitException& e) {
        return tExitOutcome{true, e.status, e.message};
    }
    return tExitOutcome{};
}

// The message of an exit with status 1, or a description of what happened instead (so a failing
// expectation shows what the callable did).
template <class F>
std::string exitMessage(F&& f) {
    tExitOutcome outcome = runCatchingExit(std::forward<F>(f));
    if (!outcome.exited) return "<returned without exiting>";
    if (outcome.status != 1) return "<exited with status " + std::to_string(outcome.status) + ">";
    return outcome.message.value_or("<no message>");
}

} // namespace tovanTest

// Expects `statement` to end the program with status 1 and exactly the message `expected`.
#define EXPECT_EXIT_MESSAGE(statement, expected) \
    EXPECT_EQ(::tovanTest::exitMessage([&] { statement; }), (expected))
