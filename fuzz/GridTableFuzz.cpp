// Fuzz target of the grid-search table reader: the input is a batch table "results.csv", read
// back under both modes. Every table that reads is written again by the table writer and read
// once more, which must give the same rows: the writer and the reader agree.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "cli/gridsearch/GridSearchTables.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> figureTexts(const koML::tGridEvaluations& evaluations) {
    std::vector<std::string> texts;
    if (const auto* rows = std::get_if<std::vector<koML::tClassificationEvaluation>>(&evaluations)) {
        for (const auto& row : *rows) {
            for (float figure : {row.rocAuc, row.accuracy}) texts.push_back(koML::tableFigure(figure));
        }
    } else if (const auto* rows = std::get_if<std::vector<koML::tErrorEvaluation>>(&evaluations)) {
        for (const auto& row : *rows) {
            for (float figure : {row.mse, row.mae, row.r2, row.r2Adjusted, row.rmsle}) {
                texts.push_back(koML::tableFigure(figure));
            }
        }
    }
    return texts;
}

void roundTrip(const fs::path& run, const std::string& mode) {
    const koML::tBatchTable first = koML::readBatchTable(run / "results.csv", mode);
    const std::vector<fs::path> datasets(first.datasets.begin(), first.datasets.end());
    koML::writeExperimentResults(mode + ".json", datasets, first.result, run / "again");
    const koML::tBatchTable second = koML::readBatchTable(run / "again" / "results.csv", mode);
    if (second.datasets != first.datasets || second.result.times != first.result.times ||
        figureTexts(second.result.evaluations) != figureTexts(first.result.evaluations)) {
        tovanFuzz::fault("a " + mode + " batch table does not read back as it was written");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovanFuzz::setUp();
    tovanFuzz::writeFile(tovanFuzz::workFolder() / "classification.json", R"({"mode": "classification"})");
    tovanFuzz::writeFile(tovanFuzz::workFolder() / "regression.json", R"({"mode": "regression"})");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path run = tovanFuzz::freshRunFolder();
    tovanFuzz::writeFile(run / "results.csv", tovanFuzz::asText(data, size));
    for (const char* mode : {"classification", "regression"}) {
        tovanFuzz::runReader([&] { roundTrip(run, mode); });
    }
    return 0;
}
