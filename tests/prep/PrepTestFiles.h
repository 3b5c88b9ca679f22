#pragma once

// Fixture files of the data-preparation tests (scratch folders, file helpers and console capture
// come from tests/support).

#include <filesystem>
#include <string>

#include "core/JsonFile.h"
#include "support/CaptureStdout.h"
#include "support/TempFolder.h"

namespace prepTest {

namespace fs = std::filesystem;

inline fs::path fixture(const std::string& name) { return fs::path(TOVAN_SOURCE_DIR) / "tests/prep/fixtures" / name; }

inline rapidjson::Document load(const fs::path& path) { return koML::loadJson(path); }

} // namespace prepTest
