#pragma once

#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <utility>

#include "cli/TimeStampStreamBuffer.h"
#include "core/Terminal.h"

namespace koTerminal {

// Reports an exception that escaped a handler or driver (a file-system error, an
// exhausted memory, ...) as a fatal error: message and status 1, never an abort.
[[noreturn]] void reportUnexpectedException(std::exception_ptr error);

// Runs one handler body. With time stamps, standard output is stamped for the body's run;
// any exception the body lets escape is reported while the stamps are still installed.
template <typename Body>
void runHandler(Body&& body, bool timeStamped = true) {
    if (!timeStamped) {
        try {
            std::forward<Body>(body)();
        } catch (...) {
            reportUnexpectedException(std::current_exception());
        }
        return;
    }
    koTimeStampStreamBuffer stamps(std::cout);
    try {
        std::forward<Body>(body)();
    } catch (...) {
        reportUnexpectedException(std::current_exception());
    }
}

} // namespace koTerminal
