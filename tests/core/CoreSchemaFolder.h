#pragma once

// The core tests' fixtures, and a scratch folder made the working directory that holds a copy of
// their schemas (tests/core/fixtures/json-schemata).

#include "support/TempFolder.h"

#include <filesystem>

namespace coreTest {

inline const std::filesystem::path fixtures = std::filesystem::path(TOVAN_SOURCE_DIR) / "tests/core/fixtures";

class SchemaFolder {
public:
    SchemaFolder() : here(folder.path()) {
        std::filesystem::copy(fixtures / "json-schemata", folder / "json-schemata");
    }
    const tovanTest::TempFolder& files() const { return folder; }

private:
    tovanTest::TempFolder folder;
    tovanTest::ScopedWorkingDirectory here;
};

} // namespace coreTest
