#pragma once

#include <chrono>
#include <string>

namespace Basics {

// Scoped timer: creating it prints "Timer(name) starts.", the end of its scope prints
// "Timer(name) stops. Time elapsed: <ms> (ms.)" on standard output. The clock is steady, so the
// figure never goes negative when the wall clock is adjusted; console output is not counted.
class Timer {
public:
    explicit Timer(std::string name);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

private:
    std::string name;
    std::chrono::steady_clock::time_point start;
};

} // namespace Basics
