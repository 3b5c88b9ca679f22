/*
 * Blocks SIGINT and SIGTERM in the calling thread and hands them to one detached thread that waits
 * for them with sigwait. When one arrives, that thread removes the temporaries, restores the
 * signal's default action and raises it again.
 */
#include "core/Interrupts.h"

#include "core/Temporaries.h"

#include <array>
#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace Basics {

namespace {

constexpr std::array interruptSignals{SIGINT, SIGTERM};

bool ignoredAtStart(int signal) {
    struct sigaction current {};
    return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

[[noreturn]] void endBySignal(int signal) {
    // Taken for good: nothing is placed or made any more.
    koML::removeTemporaries();
    // The default action must be back in place before the signal is raised again, or the process
    // would not end with the signal's own status.
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal); // only if the default action did not end the process
}

} // namespace

void removeTemporariesOnInterrupt() {
    sigset_t handled;
    sigemptyset(&handled);
    bool any = false;
    for (const int signal : interruptSignals) {
        if (ignoredAtStart(signal)) continue;
        sigaddset(&handled, signal);
        any = true;
    }
    // No thread is started when every signal was ignored at start or when blocking failed.
    if (!any || ::pthread_sigmask(SIG_BLOCK, &handled, nullptr) != 0) return;
    std::thread([handled] {
        for (;;) {
            int signal = 0;
            if (::sigwait(&handled, &signal) == 0) endBySignal(signal);
        }
    }).detach();
}

} // namespace Basics
