#pragma once

#include <filesystem>
#include <string>

namespace tovanTest {

// A settings or data file of the learn fixtures (shared with the command-level tests).
inline std::filesystem::path learnFixture(const std::string& name) {
    return std::filesystem::path(TOVAN_SOURCE_DIR) / "tests/commands/fixtures/learn" / name;
}

} // namespace tovanTest
