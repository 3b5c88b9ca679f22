#include "core/Timer.h"

#include <iostream>

namespace Basics {

Timer::Timer(std::string name) : name(std::move(name)) {
    std::cout << "Timer(" << this->name << ") starts." << std::endl;
    start = std::chrono::steady_clock::now();
}

Timer::~Timer() {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const long long milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    std::cout << "Timer(" << name << ") stops. Time elapsed: " << milliseconds << " (ms.)" << std::endl;
}

} // namespace Basics
