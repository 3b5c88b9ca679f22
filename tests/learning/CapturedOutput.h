#pragma once

#include <iostream>
#include <sstream>
#include <string>

namespace tovanTest {

// Collects what is written to std::cout while it lives (colour codes are not written into a
// string stream's buffer, since std::cout is then not a terminal).
class CapturedOutput {
public:
    CapturedOutput() : previous(std::cout.rdbuf(buffer.rdbuf())) {}
    ~CapturedOutput() { std::cout.rdbuf(previous); }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    std::string text() const { return buffer.str(); }

private:
    std::ostringstream buffer;
    std::streambuf* previous;
};

} // namespace tovanTest
