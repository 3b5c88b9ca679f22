#pragma once

// Collects what is written to std::cout while it lives. std::cout keeps its identity (only its
// buffer is swapped, as the time-stamping console does); its buffer and number format are restored
// afterwards.

#include <iostream>
#include <sstream>
#include <string>

namespace tovanTest {

class CaptureStdout {
public:
    CaptureStdout()
        : previous(std::cout.rdbuf(captured.rdbuf())), flags(std::cout.flags()), precision(std::cout.precision()) {}
    ~CaptureStdout() {
        std::cout.rdbuf(previous);
        std::cout.flags(flags);
        std::cout.precision(precision);
    }
    CaptureStdout(const CaptureStdout&) = delete;
    CaptureStdout& operator=(const CaptureStdout&) = delete;

    std::string text() const { return captured.str(); }

private:
    std::ostringstream captured;
    std::streambuf* previous;
    std::ios::fmtflags flags;
    std::streamsize precision;
};

} // namespace tovanTest
