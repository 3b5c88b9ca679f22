// Fuzz target of the preparation commands' CSV probe and the steps that follow it. The input's
// first byte chooses headerless data (bit 0) and cross-validation (bit 1) or train-and-test,
// which takes the data file twice; the rest is a data file, put through the whole preparation
// run of `gen-all` (probe, header copy, metadata and feature statistics, sanitised copy, learn
// settings).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "FuzzSupport.h"
#include "prep/GenerateAll.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovanFuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return -1;
    const bool noHeader = (data[0] & 1) != 0;
    const int validationMode = (data[0] & 2) != 0 ? 1 : 0;
    const std::filesystem::path run = tovanFuzz::freshRunFolder();
    tovanFuzz::writeFile(run / "data.csv", tovanFuzz::asText(data + 1, size - 1));
    std::vector<std::filesystem::path> dataFiles{run / "data.csv"};
    if (validationMode == 0) { // train-and-test takes two data files: the input is both
        tovanFuzz::writeFile(run / "test.csv", tovanFuzz::asText(data + 1, size - 1));
        dataFiles.push_back(run / "test.csv");
    }
    tovanFuzz::runReader([&] { generateAll(dataFiles, validationMode, run / "generated", noHeader); });
    return 0;
}
