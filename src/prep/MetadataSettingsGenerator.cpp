/*
 * Produces the metadata-settings document for a set of CSV data files. exec probes the leading
 * lines of the first file, keeping one tColumnProbe per column; a column stays numerical until a
 * cell is neither a number nor a place-holder. For headerless data it also writes a header copy of
 * every file in parallel, using generated names. The document lists the default place-holders and
 * one name-and-type entry per column. generateMetadataSettings refuses outputs that would replace
 * inputs before any of this, then writes the document as JSON.
 */
#include "prep/MetadataSettingsGenerator.h"

#include <fstream>
#include <iostream>
#include <mutex>
#include <set>

#include "core/AtomicFile.h"
#include "core/CsvCell.h"
#include "core/FileReading.h"
#include "core/FileSystem.h"
#include "core/JsonFile.h"
#include "core/OutputPaths.h"
#include "core/Parallel.h"
#include "core/Terminal.h"
#include "prep/CsvCells.h"
#include "prep/PathRules.h"

namespace fs = std::filesystem;

namespace koPrep {

// A function-local static, built on the first call. Its order is the order written into the
// settings file, and exec reads it both to build the probe set and to write the list.
const std::vector<std::string>& defaultPlaceHolders() {
    static const std::vector<std::string> holders{"", "NA", "na", " ", "?", "*", "NaN", "nan", "NULL", "Null", "null", "."};
    return holders;
}

namespace {

// Lines probed after line 1: the counter stops the probe once it passes this.
constexpr unsigned probeLimit = 500;

// The probe state of one column: numerical until a cell is neither a number nor a
// place-holder. The probe runs on one thread; the lock keeps the state safe to share.
struct tColumnProbe {
    const std::set<std::string>* placeHolders;
    bool numerical = true;
    std::mutex mutex;

    explicit tColumnProbe(const std::set<std::string>* placeHolders) : placeHolders(placeHolders) {}

    // The change is one-way: once a cell fails, later numbers never make the column numerical
    // again. Example: the cells "1", "NA", "x", "2" leave it nominal.
    void test(const std::string& cell) {
        std::lock_guard lock(mutex);
        if (numerical && !isNumber(cell) && placeHolders->count(cell) == 0)
            numerical = false;
    }
};

} // namespace

template <unsigned N>
rapidjson::Document MetadataSettingsGenerator<N>::exec(tMetadataSettingsGeneratorInput input) const {
    // front() needs a non-empty list, which generateMetadataSettings ensures before calling exec.
    const fs::path& first = input.dataFiles.front();
    std::cout << "Probing file: " << koTerminal::colourBlue << first << koTerminal::colourReset << std::endl;

    // "nan" is written as a place-holder but does not count as one while probing.
    std::set<std::string> placeHolders;
    for (const std::string& holder : defaultPlaceHolders())
        if (holder != "nan")
            placeHolders.insert(holder);

    std::ifstream file = openDataFile(first);

    std::vector<std::string> names;
    std::vector<std::unique_ptr<tColumnProbe>> columns;
    // Without a header line, line 1 is data and the names are made.
    std::vector<std::string> cells = input.noHeader ? readFirstLineCells(file, first) : readHeader(file, first);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        columns.push_back(std::make_unique<tColumnProbe>(&placeHolders));
        if (input.noHeader) {
            // Generated names count from zero ("attribute-0", "attribute-1", and so on), and the
            // header copies use these same names.
            names.push_back("attribute-" + std::to_string(i));
            columns.back()->test(cells[i]);
        } else {
            names.push_back(cells[i]);
        }
    }
    // Checked before the probe reads any further line.
    if (columns.size() < 2)
        koTerminal::exitProgram("Invalid data file, at least two attributes needed.");

    // A line with fewer cells than columns tests its leading columns only.
    unsigned counter = 0;
    std::string line;
    for (std::uint64_t lineNumber = 2; readLine(file, line, first); ++lineNumber) {
        // A line holding only a carriage return is probed: its one empty cell is a place-holder,
        // so it changes no column's type, and it counts towards the lines probed.
        if (line.empty())
            continue;
        // cells is reused here; the header cells it held were already copied into names. The
        // split's result is not used in this probe.
        koML::splitCleanCells(line, cells);
        refuseTooManyCells(cells, columns.size(), lineNumber, first);
        for (std::size_t j = 0; j < cells.size() && j < columns.size(); ++j)
            columns[j]->test(cells[j]);
        if (counter > probeLimit)
            break;
        ++counter;
    }
    file.close();

    if (input.noHeader) {
        // exec checks the copy paths itself as well, so it refuses to replace a data file even
        // when called without the driver.
        std::vector<fs::path> copies;
        for (const fs::path& dataFile : input.dataFiles)
            copies.push_back(headerCopyPath(dataFile));
        koML::refuseOverwrites(input.dataFiles, copies);

        std::cout << "Adding header to data files..." << std::endl;
        // names is captured by reference and outlives the batch. Each task returns its copy's
        // path, and the paths are printed only after all tasks end.
        auto copy = Basics::makeLambda([&names](fs::path dataFile) { return writeHeaderCopy(names, std::move(dataFile)); });
        Basics::Batch<N, decltype(copy)&> batch(copy);
        for (const fs::path& written : batch.exec(input.dataFiles))
            std::cout << "A copy of the data file with an additional header has been written in "
                      << koTerminal::colourBlue << written.string() << koTerminal::colourReset << std::endl;
        std::cout << "Please use the above file(s) from now on." << std::endl;
    }

    // The place-holder list written here includes "nan", which the probe set left out.
    rapidjson::Document document(rapidjson::kObjectType);
    auto& allocator = document.GetAllocator();
    rapidjson::Value holders(rapidjson::kArrayType);
    for (const std::string& holder : defaultPlaceHolders())
        holders.PushBack(rapidjson::Value(holder.c_str(), static_cast<rapidjson::SizeType>(holder.size()), allocator), allocator);
    rapidjson::Value settings(rapidjson::kArrayType);
    for (std::size_t k = 0; k < names.size(); ++k) {
        rapidjson::Value entry(rapidjson::kObjectType);
        entry.AddMember("name", rapidjson::Value(names[k].c_str(), static_cast<rapidjson::SizeType>(names[k].size()), allocator), allocator);
        // String literals have static storage, so a StringRef to them needs no copy.
        entry.AddMember("type", rapidjson::StringRef(columns[k]->numerical ? "numerical" : "nominal"), allocator);
        settings.PushBack(entry, allocator);
    }
    document.AddMember("missing-value-place-holders", holders, allocator);
    document.AddMember("attribute-settings", settings, allocator);
    return document;
}

// The header is the names joined by commas with no quoting. The data file then follows byte for
// byte, apart from a leading byte-order mark.
template <unsigned N>
fs::path MetadataSettingsGenerator<N>::writeHeaderCopy(const std::vector<std::string>& names, fs::path dataFile) {
    std::ifstream data = openDataFile(dataFile);
    const fs::path copyPath = headerCopyPath(dataFile);
    koML::AtomicFile copy(copyPath, koML::tOutputFolder::existing, koML::tExistingTarget::replace);
    std::string header;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != 0)
            header.push_back(',');
        header += names[i];
    }
    header.push_back('\n');
    copy.write(header);
    char buffer[65536];
    bool start = true;
    // A short last read fails the stream yet leaves gcount above zero, so the tail is still
    // written. Example: a 100000-byte file is copied as 65536 bytes and then 34464 bytes.
    while (data.read(buffer, sizeof buffer) || data.gcount() > 0) {
        std::string_view chunk(buffer, static_cast<std::size_t>(data.gcount()));
        // A byte-order mark would stand before the first cell of line 2 of the copy.
        if (start)
            chunk = koML::withoutByteOrderMark(chunk);
        // Only the first chunk can begin the file, so the mark is looked for once.
        start = false;
        copy.write(chunk);
    }
    // Checked before commit, so the copy is committed only after the whole file was read.
    if (data.bad())
        koTerminal::exitProgram("Could not read file: " + koTerminal::escapeControl(dataFile.string()));
    copy.commit();
    return copyPath;
}

template class MetadataSettingsGenerator<16u>;

} // namespace koPrep

// The outputs are the settings file plus, without a header, one copy per data file. All are
// checked against the data files before any probing starts.
void generateMetadataSettings(const std::vector<fs::path>& dataFiles, const fs::path& outputFile, bool noHeader) {
    std::cout << "Generating metadata settings..." << std::endl;
    if (dataFiles.empty())
        koTerminal::exitProgram("No dataset paths are supplied!");
    std::vector<fs::path> outputs{outputFile};
    if (noHeader)
        for (const fs::path& dataFile : dataFiles)
            outputs.push_back(koPrep::headerCopyPath(dataFile));
    koML::refuseOverwrites(dataFiles, outputs);
    // Only the header copies go through the special-side-file check; the settings file at the
    // front is skipped.
    koML::refuseSpecialSideFiles({outputs.begin() + 1, outputs.end()});

    rapidjson::Document document = koPrep::MetadataSettingsGenerator<16u>{}.exec({dataFiles, noHeader});
    // Created only after exec returns, so a run that exec ends creates no folder.
    koML::createDirectories(outputFile.parent_path());
    std::cout << "Writing metadata settings into: " << koTerminal::colourBlue << outputFile << koTerminal::colourReset
              << std::endl;
    koML::writeJsonPretty({std::move(document), outputFile});
    std::cout << "Done." << std::endl;
}
