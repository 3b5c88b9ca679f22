/*
 * Builds the metadata and feature-statistics JSON documents from CSV data files, guided by a
 * metadata-settings document that declares each column's type and the missing-value place-holders.
 * exec reads the declared types and makes one aggregator per column of the first file's header. It
 * checks that every later header is a leading part of that one, then reads all files in parallel
 * tasks that feed the same aggregators. Once every file is read, each aggregator that is not a
 * singleton yields one attribute, one feature and one statistics entry. generateMetadata loads the
 * settings, refuses outputs that would replace an input, runs exec and writes both files.
 */
#include "prep/MetadataGenerator.h"

#include <iostream>
#include <map>
#include <set>
#include <string>

#include "core/CsvCell.h"
#include "core/FileSystem.h"
#include "core/JsonFile.h"
#include "core/OutputPaths.h"
#include "core/Parallel.h"
#include "core/Terminal.h"
#include "prep/CsvCells.h"
#include "prep/PathRules.h"

namespace fs = std::filesystem;

namespace koPrep {

namespace {

// Maps each declared attribute name to its type. When a name is declared twice, the later entry's
// type wins because the map entry is overwritten.
std::map<std::string, std::string> declaredTypes(const rapidjson::Document& settings) {
    const std::string file = "metadata settings";
    std::map<std::string, std::string> types;
    const auto& entries = koML::json::arrayMember(settings, "attribute-settings", file);
    for (const auto& entry : entries.GetArray())
        types[koML::json::stringMember(entry, "name", file)] = koML::json::stringMember(entry, "type", file);
    return types;
}

// Each place-holder must be a JSON string, and the member helpers report one that is not by its
// index. Repeated place-holders collapse into one set entry.
std::set<std::string> placeHolderSet(const rapidjson::Document& settings) {
    const std::string file = "metadata settings";
    std::set<std::string> holders;
    const auto& entries = koML::json::arrayMember(settings, "missing-value-place-holders", file);
    for (rapidjson::SizeType i = 0; i < entries.Size(); ++i)
        holders.insert(koML::json::asString(entries[i], "missing-value-place-holders[" + std::to_string(i) + "]", file));
    return holders;
}

} // namespace

template <unsigned N>
tMetadataGeneratorOutput MetadataGenerator<N>::exec(tMetadataGeneratorInput input) const {
    const std::vector<fs::path>& dataFiles = input.dataFiles;
    // Checked before front() is used below, which needs at least one path.
    if (dataFiles.empty())
        koTerminal::exitProgram("No dataset paths are supplied!");
    const std::map<std::string, std::string> types = declaredTypes(input.metadataSettings);
    const std::set<std::string> placeHolders = placeHolderSet(input.metadataSettings);

    std::vector<tOpenDataFile> files;
    // The path pointer refers into input.dataFiles, which outlives every read task. headerCells
    // stays 0 until the header has been read.
    files.push_back({openDataFile(dataFiles.front()), &dataFiles.front(), 0});
    std::vector<std::unique_ptr<IAttributeAggregator>> aggregators;
    const std::vector<std::string> header = readHeader(files.back().stream, dataFiles.front());
    files.back().headerCells = header.size();
    // Every header cell must be declared. A cell with no entry in the settings gets an empty type
    // and ends the program, as does any type other than the two known ones. Example: header "a,b"
    // with only "a" declared ends at "b".
    for (const std::string& cell : header) {
        auto declared = types.find(cell);
        const std::string type = declared == types.end() ? std::string() : declared->second;
        // The aggregators keep a pointer to placeHolders, a local of exec that lives until the
        // documents are built.
        if (type == "numerical")
            aggregators.push_back(std::make_unique<tNumericalAggregator>(cell, &placeHolders));
        else if (type == "nominal")
            aggregators.push_back(std::make_unique<tNominalAggregator>(cell, &placeHolders));
        else
            koTerminal::exitProgram("Unknown data type: " + koTerminal::escapeControl(type));
    }

    std::cout << "Verifying dataset headers..." << std::endl;
    for (std::size_t f = 1; f < dataFiles.size(); ++f) {
        files.push_back({openDataFile(dataFiles[f]), &dataFiles[f], 0});
        // A header that matches the first one holds no name twice.
        const std::vector<std::string> cells = readFirstLineCells(files.back().stream, dataFiles[f]);
        files.back().headerCells = cells.size();
        // A later header may be shorter than the first but must agree cell by cell. Example: with
        // the first header a,b,c, a header a,b matches, a,c fails at its second cell, and a,b,c,d
        // fails on its size.
        bool matches = cells.size() <= aggregators.size();
        for (std::size_t j = 0; matches && j < cells.size(); ++j)
            matches = cells[j] == aggregators[j]->name;
        if (!matches)
            koTerminal::exitProgram("The header of file " + koTerminal::escapeControl(dataFiles[f].string()) +
                                    " doesn't match!");
    }

    std::cout << "Reading data from files..." << std::endl;
    // All tasks share the one aggregator vector. Each task takes ownership of one opened file and
    // returns whether that file is clean.
    auto read = Basics::makeLambda([&aggregators](tOpenDataFile file) { return readRows(std::move(file), aggregators); });
    Basics::Batch<N, decltype(read)&> batch(read);
    // generateMetadata reads these flags by the index of dataFiles, so the result holds one flag
    // per file in input order.
    std::vector<bool> fileIsClean = batch.exec(std::move(files));
    // Checked only after the batch, when the missing counts from all files are complete.
    for (const auto& aggregator : aggregators)
        if (aggregator->missingCount > 0) {
            // A data set with missing values needs cleaning in every file.
            fileIsClean.assign(fileIsClean.size(), false);
            break;
        }

    std::cout << "Creating json objects..." << std::endl;
    // featureStatistics starts as an array and metadata as an object, in the order the output
    // struct declares its members.
    tMetadataGeneratorOutput output{rapidjson::Document(rapidjson::kArrayType), rapidjson::Document(rapidjson::kObjectType),
                                    std::move(fileIsClean)};
    auto& metadataAllocator = output.metadata.GetAllocator();
    auto& statsAllocator = output.featureStatistics.GetAllocator();
    rapidjson::Value attributes(rapidjson::kArrayType);
    rapidjson::Value features(rapidjson::kArrayType);
    for (const auto& aggregator : aggregators) {
        // Singleton columns are left out of all three lists, so attributes, features and
        // statistics stay one-to-one.
        if (aggregator->isSingleton())
            continue;
        attributes.PushBack(aggregator->getMetadata(metadataAllocator), metadataAllocator);
        rapidjson::Value feature(rapidjson::kObjectType);
        const std::string& name = aggregator->name;
        // The name is copied with the metadata document's allocator because the value ends up in
        // that document. The statistics use their own document's allocator for the same reason.
        feature.AddMember("feature-name", rapidjson::Value(name.c_str(), static_cast<rapidjson::SizeType>(name.size()), metadataAllocator),
                          metadataAllocator);
        feature.AddMember("attribute-name", rapidjson::Value(name.c_str(), static_cast<rapidjson::SizeType>(name.size()), metadataAllocator),
                          metadataAllocator);
        features.PushBack(feature, metadataAllocator);
        output.featureStatistics.PushBack(aggregator->getFeatureStats(statsAllocator), statsAllocator);
    }
    // The arrays are added only after the loop, once they are complete.
    output.metadata.AddMember("attributes", attributes, metadataAllocator);
    output.metadata.AddMember("features", features, metadataAllocator);
    return output;
}

template <unsigned N>
bool MetadataGenerator<N>::readRows(tOpenDataFile file, const std::vector<std::unique_ptr<IAttributeAggregator>>& aggregators) {
    bool clean = true;
    std::string line;
    std::vector<std::string> cells;
    for (std::uint64_t lineNumber = 2; readLine(file.stream, line, *file.path); ++lineNumber) {
        // A blank line adds no values but marks the file as needing cleaning.
        if (isBlankLine(line)) {
            clean = false;
            continue;
        }
        // Cells of nominal columns become values of the metadata.
        refuseInvalidUtf8(line, lineNumber, *file.path);
        // A true result from splitting marks the file unclean, while its cells are still counted.
        if (koML::splitCleanCells(line, cells))
            clean = false;
        // The limit is this file's own header width, which may be smaller than the number of
        // aggregators.
        refuseTooManyCells(cells, file.headerCells, lineNumber, *file.path);
        // A short line counts a missing value in every column it does not reach; empty cells
        // beyond the header's (trailing commas) have no aggregator and are ignored.
        const std::size_t kept = std::min(cells.size(), aggregators.size());
        // Example: with three aggregators and the line "5", column 0 gets "5", and columns 1 and 2
        // each get one missing value.
        for (std::size_t i = 0; i < kept; ++i)
            aggregators[i]->addValue(cells[i]);
        for (std::size_t i = kept; i < aggregators.size(); ++i)
            aggregators[i]->addMissing(1);
    }
    return clean;
}

// Explicit instantiation for the batch width that generateMetadata uses. The header declares it
// extern.
template class MetadataGenerator<16u>;

} // namespace koPrep

void generateMetadata(const fs::path& metadataSettingsFile, const std::vector<fs::path>& dataFiles, const fs::path& outputFile) {
    std::cout << "Reading metadata settings from: " << koTerminal::colourBlue << metadataSettingsFile << koTerminal::colourReset
              << std::endl;
    rapidjson::Document settings =
        koML::loadNamingUnreadMembers(metadataSettingsFile, "metadata-settings-schema.json");
    // An output path with no folder puts the statistics file in the current directory under its
    // bare name.
    const fs::path folder = outputFile.parent_path();
    const fs::path statsFile = folder.empty() ? fs::path("feature-stats.json") : folder / "feature-stats.json";
    // The settings file joins the data files as an input, so neither output may replace it. The
    // check runs before any data is read.
    std::vector<fs::path> inputs = dataFiles;
    inputs.push_back(metadataSettingsFile);
    koML::refuseOverwrites(inputs, {statsFile, outputFile});

    std::cout << "Generating metadata ..." << std::endl;
    koPrep::tMetadataGeneratorOutput output = koPrep::MetadataGenerator<16u>{}.exec({std::move(settings), dataFiles});

    // Folders are created only after exec returns, so a run that exec ends creates no folder.
    koML::createDirectories(folder);
    std::cout << "Writing dataset statistics and metadata in: " << koTerminal::colourBlue << koPrep::folderText(folder)
              << koTerminal::colourReset << std::endl;
    koML::writeJsonPretty({std::move(output.featureStatistics), statsFile});
    koML::writeJsonPretty({std::move(output.metadata), outputFile});
    // The flags are indexed like dataFiles, and each unclean file gets one warning line.
    for (std::size_t i = 0; i < dataFiles.size(); ++i)
        if (!output.fileIsClean[i])
            std::cout << koTerminal::colourYellow << dataFiles[i].string() << " need to be sanitised !"
                      << koTerminal::colourReset << std::endl;
    std::cout << "Done." << std::endl;
}
