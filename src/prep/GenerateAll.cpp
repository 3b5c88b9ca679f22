/*
 * Runs the whole preparation in a fixed order: refusals before any write, then metadata settings,
 * then metadata and feature statistics, then sanitising if any file is not clean, then the learn
 * settings. Each step reads what the one before wrote. `dataFiles` is rewritten in place whenever
 * the files to learn from change.
 */
#include "prep/GenerateAll.h"

#include <algorithm>
#include <iostream>

#include "core/FileSystem.h"
#include "core/JsonFile.h"
#include "core/OutputPaths.h"
#include "core/Terminal.h"
#include "prep/LearnSettings.h"
#include "prep/MetadataGenerator.h"
#include "prep/MetadataSettingsGenerator.h"
#include "prep/PathRules.h"
#include "prep/SimpleCSVSanitiser.h"

namespace fs = std::filesystem;

void generateAll(std::vector<fs::path>& dataFiles, int validationMode, const fs::path& outputFolder, bool noHeader) {
    // Mode 0 is train-and-test and needs a training and a testing file; any other mode makes do
    // with one, and none at all is refused next.
    if (dataFiles.size() <= 1 && validationMode == 0)
        koTerminal::exitProgram("Train and test validation mode requires at least two dataset files!");
    if (dataFiles.empty())
        koTerminal::exitProgram("At least one dataset file is required!");

    const fs::path settingsFile = outputFolder / "metadata-settings.json";
    const fs::path metadataFile = outputFolder / "metadata.json";
    const fs::path statsFile = outputFolder / "feature-stats.json";
    const fs::path cleanMetadataFile = koPrep::cleanCopyPath(metadataFile);
    const fs::path learnSettingsFile = outputFolder / "settings.json";
    // Runs before createDirectories and before any write, so a refusal here leaves the output
    // folder untouched.
    koML::refuseOverwrites(dataFiles, {settingsFile, metadataFile, statsFile, cleanMetadataFile, learnSettingsFile});
    // The copies this run may write beside the data files: header copies, and cleaned copies
    // should the data need sanitising.
    std::vector<fs::path> sideFiles;
    for (const fs::path& dataFile : dataFiles) {
        // For headerless data the cleaned copy is derived from the header copy rather than the raw
        // file, the same path that the transforms below produce.
        const fs::path learnt = noHeader ? koPrep::headerCopyPath(dataFile) : dataFile;
        if (noHeader)
            sideFiles.push_back(learnt);
        sideFiles.push_back(koPrep::cleanCopyPath(learnt));
    }
    koML::refuseSpecialSideFiles(sideFiles);

    koML::createDirectories(outputFolder);
    std::cout << "Generating metadata settings..." << std::endl;
    // Settings are generated from the original paths together with the noHeader flag. Only then do
    // the paths switch to the header copies that the metadata generator reads.
    rapidjson::Document settings = koPrep::MetadataSettingsGenerator<16u>{}.exec({dataFiles, noHeader});
    koML::writeJsonPretty(settings, settingsFile);
    if (noHeader)
        std::transform(dataFiles.begin(), dataFiles.end(), dataFiles.begin(), koPrep::headerCopyPath);

    std::cout << "Generating metadata ..." << std::endl;
    koPrep::tMetadataGeneratorOutput generated = koPrep::MetadataGenerator<16u>{}.exec({std::move(settings), dataFiles});
    koML::writeJsonPretty({std::move(generated.metadata), metadataFile});
    koML::writeJsonPretty({std::move(generated.featureStatistics), statsFile});

    fs::path learnMetadata = metadataFile;
    // all_of over an empty vector is true, so no per-file flags means no sanitising.
    const bool allClean = std::all_of(generated.fileIsClean.begin(), generated.fileIsClean.end(), [](bool clean) { return clean; });
    if (!allClean) {
        // Sanitising reads the settings, statistics and metadata just written. Afterwards the
        // learn settings point at the cleaned copies and at the cleaned metadata file.
        sanitiseDataFiles(settingsFile, statsFile, metadataFile, dataFiles, koPrep::nominalNew, koPrep::numericalMean);
        std::transform(dataFiles.begin(), dataFiles.end(), dataFiles.begin(), koPrep::cleanCopyPath);
        learnMetadata = cleanMetadataFile;
    }

    std::cout << "Generating machine learning settings ..." << std::endl;
    writeMainSettings({validationMode, learnMetadata, dataFiles, learnSettingsFile});
    std::cout << "All files are written in: " << koTerminal::colourBlue << koPrep::folderText(outputFolder)
              << koTerminal::colourReset << std::endl;
    std::cout << "Done." << std::endl;
}
