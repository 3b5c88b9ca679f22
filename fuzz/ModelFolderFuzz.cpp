// Fuzz target of the model-folder reader: the input is an archive (see tovanFuzz::splitArchive)
// of a model folder ("model/summary.json", "model/metadata.json", "model/tree-store/...",
// "model/classifier-store/...") and a data file "data.csv"; an entry "explain" asks for
// explanations. The folder is loaded and the data predicted as `predict` does, for
// classification and regression models alike.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "FuzzSupport.h"
#include "core/Random.h"
#include "families/Families.h"
#include "prediction/PredictDriver.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovanFuzz::setUp();
    koML::registerFamilies(); // the model kinds the store reads
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path run = tovanFuzz::freshRunFolder();
    bool explain = false;
    for (const tovanFuzz::tArchiveEntry& entry : tovanFuzz::splitArchive(tovanFuzz::asText(data, size))) {
        if (entry.name == "explain") {
            explain = true;
            continue;
        }
        // A name that is both a file and a folder of the archive keeps its first use.
        std::error_code clash;
        if (std::filesystem::exists(run / entry.name, clash)) continue;
        const std::filesystem::path parent = (run / entry.name).parent_path();
        if (std::filesystem::exists(parent, clash) && !std::filesystem::is_directory(parent, clash)) continue;
        bool blocked = false;
        for (std::filesystem::path p = parent; p != run; p = p.parent_path()) {
            if (std::filesystem::exists(p, clash) && !std::filesystem::is_directory(p, clash)) blocked = true;
        }
        if (blocked) continue;
        tovanFuzz::writeFile(run / entry.name, entry.contents);
    }
    koML::testing::seedThreadRandom(size);
    tovanFuzz::runReader(
        [&] { koML::predictDataFile(run / "model", run / "data.csv", run / "predictions.csv", explain); });
    return 0;
}
