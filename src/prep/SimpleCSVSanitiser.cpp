/*
 * Writes cleaned copies of data files for learning. sanitiseDataFiles loads the metadata settings,
 * feature statistics and metadata. For each attribute it works out what text replaces a missing
 * cell, or that the row is dropped, and edits the metadata where a strategy adds a nominal value
 * or moves a numerical bound. Every refusing check runs before anything is written.
 * SimpleCSVSanitiser tasks then copy the files, 16 at a time, keeping only attribute columns and
 * replacing or dropping rows, while tLineTally counts left-out lines by reason. The tasks share
 * the place-holder set and replacement map through pointers, and the updated metadata is written
 * last as a "clean-" copy.
 */
#include "prep/SimpleCSVSanitiser.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>

#include "core/AtomicFile.h"
#include "core/CsvCell.h"
#include "core/JsonFile.h"
#include "core/Metadata.h"
#include "core/OutputPaths.h"
#include "core/Parallel.h"
#include "core/Terminal.h"
#include "core/UnreadMembers.h"
#include "prep/AttributeAggregator.h"
#include "prep/CsvCells.h"
#include "prep/PathRules.h"

namespace fs = std::filesystem;
namespace json = koML::json;

namespace koPrep {

namespace {

// The value `text` reads back to in the column's precision.
double readBack(const std::string& text, bool singlePrecision) {
    // strtod ignores anything after the number. Single precision rounds through float, so
    // comparisons see the value as the column stores it.
    double value = std::strtod(text.c_str(), nullptr);
    return singlePrecision ? static_cast<double>(static_cast<float>(value)) : value;
}

// A new value strictly beyond `bound` (above it for direction +1, under it for -1).
std::pair<std::string, double> valueBeyond(double bound, int direction, bool singlePrecision, const std::string& name) {
    // The first try is the bound moved by one and printed plainly. It is kept when it reads back
    // strictly beyond the bound in the column's precision.
    std::string text = fixedText(bound + direction);
    double value = readBack(text, singlePrecision);
    // Example: in a float column with maximum 16777216, the value 16777217 reads back as 16777216,
    // which is not above it. The next float up, 16777218, is used instead.
    const double old = singlePrecision ? static_cast<double>(static_cast<float>(bound)) : bound;
    if (std::isfinite(value) && (direction > 0 ? value > old : value < old))
        return {text, value};
    const double infinity = direction * std::numeric_limits<double>::infinity();
    if (singlePrecision) {
        const float next = std::nextafter(static_cast<float>(old), static_cast<float>(infinity));
        value = next;
        text = exactFloatText(next);
    } else {
        // For a huge double such as 1e300, adding one changes nothing, so the adjacent
        // representable double is taken and printed exactly.
        value = std::nextafter(old, infinity);
        text = exactDoubleText(value);
    }
    // Only a bound at the largest finite value of the type has no neighbour beyond it.
    if (!std::isfinite(value))
        koTerminal::exitProgram("No value of the feature's data type lies " +
                                std::string(direction > 0 ? "above the maximum" : "under the minimum") +
                                " of the feature: " + koTerminal::escapeControl(name));
    return {text, value};
}

} // namespace

// The remove strategy leaves the text unset, which makes every missing cell of the column drop its
// row. newMax and newMin are set only by the two new-value strategies.
tNumericalReplacement numericalReplacement(int code, const tNumericalStats& stats, bool singlePrecision, const std::string& name) {
    tNumericalReplacement result;
    switch (code) {
    case numericalRemove:
        break;
    case numericalMean:
        result.text = fixedText(stats.mean);
        break;
    case numericalMedian:
        result.text = fixedText(stats.median);
        break;
    case numericalNewAboveMax: {
        auto [text, value] = valueBeyond(stats.max, +1, singlePrecision, name);
        result.text = text;
        result.newMax = value;
        break;
    }
    case numericalNewUnderMin: {
        auto [text, value] = valueBeyond(stats.min, -1, singlePrecision, name);
        result.text = text;
        result.newMin = value;
        break;
    }
    default:
        koTerminal::exitProgram("Unknown numerical recovery strategy.");
    }
    return result;
}

// Yields one entry per header cell, in file order: the attribute's replacement, or nothing for a
// column the metadata lacks, which the copy leaves out. Every attribute must appear in the header;
// otherwise the program ends, naming the first missing attribute in map order.
std::vector<std::optional<tFeatureReplacement>> columnPlan(const std::vector<std::string>& header,
                                                           const std::map<std::string, tFeatureReplacement>& replacements,
                                                           const fs::path& dataFile) {
    std::vector<std::optional<tFeatureReplacement>> plan;
    std::set<std::string> seen;
    for (const std::string& cell : header) {
        auto found = replacements.find(cell);
        if (found == replacements.end()) {
            plan.emplace_back();
            continue;
        }
        seen.insert(cell);
        plan.emplace_back(found->second);
    }
    for (const auto& [name, replacement] : replacements)
        if (seen.count(name) == 0)
            koTerminal::exitProgram("The header of file " + koTerminal::escapeControl(dataFile.string()) +
                                    " lacks the feature: " + koTerminal::escapeControl(name));
    return plan;
}

// Joins the nonzero counts in a fixed order. Example: 2 removed, 0 short and 1 split line give "2
// with a missing value under the remove strategy, 1 of a row split by a quoted line break".
std::string leftOutReasons(const tSanitisedFile& file) {
    const std::pair<std::uint64_t, const char*> reasons[] = {
        {file.removedRows, " with a missing value under the remove strategy"},
        {file.shortRows, " with too few cells"},
        {file.splitLinesOut, file.splitLinesOut == 1 ? " of a row split by a quoted line break"
                                                     : " of rows split by a quoted line break"}};
    std::string text;
    for (const auto& [count, reason] : reasons) {
        if (count == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += std::to_string(count) + reason;
    }
    return text;
}

std::string leftOutCount(const tSanitisedFile& file) {
    // The noun is "lines" as soon as any split line is counted; the example above gives "3 lines".
    const std::uint64_t count = file.removedRows + file.shortRows + file.splitLinesOut;
    const bool lines = file.splitLinesOut != 0;
    return std::to_string(count) + (lines ? (count == 1 ? " line" : " lines") : (count == 1 ? " row" : " rows"));
}

namespace {

// Fewer than three attributes in the metadata: checked once a data file's header has been read,
// before its cleaned copy is begun, so that no empty copy is left behind.
void refuseTooFewAttributes(std::size_t attributeCount) {
    // Called per file after its header is read, although the count is the same for every file.
    if (attributeCount <= 2)
        koTerminal::exitProgram("At least two features must be considered to produce a valid dataset");
}

// A cleaned copy without a single row of a file that has rows would pass for data and fail only
// when learning; the run ends here instead, before the copy is in place.
void refuseDroppingEveryRow(const tSanitisedFile& result, const fs::path& dataFile) {
    // A file with no non-blank line after its header passes, as does any file with at least one
    // written row.
    if (result.lines == 0 || result.writtenRows > 0)
        return;
    // Every line is left out, so the count of those left out is that of the file's lines.
    koTerminal::exitProgram("Every row of file " + koTerminal::escapeControl(dataFile.string()) +
                            " would be left out of its cleaned copy: of its " + leftOutCount(result) + ", " +
                            leftOutReasons(result) + ".");
}

// What became of one line of a data file.
enum class tLineFate { written, removed, tooFewCells };

// Counts the lines of a data file and those left out of its cleaned copy, by reason. The lines of a
// row that quoted line breaks split are counted apart, left out or kept: each is read as a row of
// its own, so those that hold cells enough stay in the copy as rows.
class tLineTally {
public:
    // Holds a reference to the task's result, so the counts land directly in the tSanitisedFile
    // that is returned.
    explicit tLineTally(tSanitisedFile& file) : file(file) {}

    // The next line that is not blank.
    void add(std::string_view line, tLineFate fate) {
        // Must be called once for each non-blank line in file order, because whether a row
        // continues depends on the quote state carried over from the previous line.
        ++file.lines;
        ++row.lines;
        switch (fate) {
        case tLineFate::written:
            ++file.writtenRows;
            ++row.written;
            break;
        case tLineFate::removed:
            ++row.removed;
            break;
        case tLineFate::tooFewCells:
            ++row.tooFewCells;
            break;
        }
        // A line that ends inside an open quote continues the row on the next line.
        insideQuotes = endsInsideQuotes(line, insideQuotes);
        if (!insideQuotes)
            endRow();
    }

    // The end of the file, which also ends a row left open by a quote that is never closed.
    void finish() {
        // With no open quote, the last row was already ended by add.
        if (insideQuotes)
            endRow();
    }

private:
    void endRow() {
        // Example: a row over three lines, with one line written and two too short, adds 2 to
        // splitLinesOut and 1 to splitLinesKept. A one-line row counts in removedRows or shortRows
        // instead.
        if (row.lines > 1) {
            file.splitLinesOut += row.removed + row.tooFewCells;
            file.splitLinesKept += row.written;
        } else {
            file.removedRows += row.removed;
            file.shortRows += row.tooFewCells;
        }
        row = {};
    }

    // The lines of the current row so far, by fate.
    struct tRowLines {
        std::uint64_t lines = 0;
        std::uint64_t written = 0;
        std::uint64_t removed = 0;
        std::uint64_t tooFewCells = 0;
    };

    tSanitisedFile& file;
    bool insideQuotes = false;
    tRowLines row;
};

// Cells are joined without quoting, and the line ends in '\n'. The text is appended to, so callers
// clear it first.
void appendJoined(std::string& line, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i != 0)
            line.push_back(',');
        line += cells[i];
    }
    line.push_back('\n');
}

} // namespace

// The copy's header keeps the attribute columns in the data file's order. Each following non-blank
// line is either written or left out as removed or too short, and every such line is counted in
// the tally.
tSanitisedFile SimpleCSVSanitiser::operator()(tSimpleSanitiserInput input) const {
    std::ifstream file = openDataFile(*input.dataFile);
    tSanitisedFile result{cleanCopyPath(*input.dataFile)};
    const std::vector<std::string> header = readHeader(file, *input.dataFile);
    refuseTooFewAttributes(input.attributeCount);
    const auto plan = columnPlan(header, *input.replacements, *input.dataFile);

    koML::AtomicFile copy(result.path, koML::tOutputFolder::existing, koML::tExistingTarget::replace);
    std::string text;
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < header.size(); ++i)
        if (plan[i])
            kept.push_back(header[i]);
    appendJoined(text, kept);
    copy.write(text);

    std::string line;
    std::vector<std::string> cells;
    std::vector<std::string> produced;
    tLineTally tally(result);
    for (std::uint64_t lineNumber = 2; readLine(file, line, *input.dataFile); ++lineNumber) {
        // Blank lines are neither written nor tallied.
        if (isBlankLine(line))
            continue;
        koML::splitCleanCells(line, cells);
        // The limit is the file's own header width.
        refuseTooManyCells(cells, header.size(), lineNumber, *input.dataFile);
        produced.clear();
        bool removed = false;
        const std::size_t columns = std::min(cells.size(), plan.size());
        // Only the cells present are visited. The loop stops at the first missing cell that has no
        // replacement, since the row is dropped anyway.
        for (std::size_t i = 0; i < columns && !removed; ++i) {
            const auto& rule = plan[i];
            if (!rule)
                continue;
            const std::string& cell = cells[i];
            // A cell is missing when it is a place-holder, or, in a numerical column (kind 0),
            // when it is not a number. Nominal cells that are not place-holders are kept as they
            // are.
            const bool missing = input.placeHolders->count(cell) != 0 || (rule->kind == 0 && !isNumber(cell));
            if (!missing)
                produced.push_back(cell);
            else if (rule->replacement)
                produced.push_back(*rule->replacement);
            else
                removed = true;
        }
        // A row is complete only with one produced cell per attribute. Example: attributes a, b, c
        // under header x,a,b,c and the line "1,2" reach x and a only. One cell is produced, and
        // the line counts as too short.
        if (removed) {
            tally.add(line, tLineFate::removed);
        } else if (produced.size() != input.attributeCount) {
            tally.add(line, tLineFate::tooFewCells);
        } else {
            text.clear();
            appendJoined(text, produced);
            copy.write(text);
            tally.add(line, tLineFate::written);
        }
    }
    // Checked after the loop, so a read error is not taken for the end of the file.
    if (file.bad())
        koTerminal::exitProgram("Could not read file: " + koTerminal::escapeControl(input.dataFile->string()));
    // finish must run before the every-row check, which needs the counts of the last row.
    tally.finish();
    refuseDroppingEveryRow(result, *input.dataFile);
    // Reached only when the file kept a row or had no rows at all.
    copy.commit();
    return result;
}

namespace {

// The first entry whose attribute-name matches is used; when none matches, the program ends.
const rapidjson::Value& statsEntry(const rapidjson::Document& stats, const std::string& name, const std::string& file) {
    for (const auto& entry : stats.GetArray())
        if (json::stringMember(entry, "attribute-name", file) == name)
            return entry;
    koTerminal::exitProgram("Could not find the stats of the following feature: " + koTerminal::escapeControl(name));
}

// Most-common and least-common take the value stored in the feature's statistics. The new strategy
// gives "missing-" followed by the name, so attribute "colour" gets "missing-colour", which joins
// the metadata's values only when the statistics report missing values.
std::optional<std::string> nominalReplacement(int code, const rapidjson::Value& entry, const std::string& name,
                                              bool hasMissing, rapidjson::Value& attribute,
                                              rapidjson::Document::AllocatorType& allocator, const std::string& statsFile,
                                              const std::string& metadataFile) {
    switch (code) {
    case nominalRemove:
        return std::nullopt;
    case nominalMostCommon:
    case nominalLeastCommon: {
        const auto& stats = json::objectMember(entry, "stats", statsFile);
        const char* which = code == nominalMostCommon ? "most-common-value" : "least-common-value";
        return json::stringMember(json::objectMember(stats, which, statsFile), "value", statsFile);
    }
    case nominalNew: {
        std::string value = "missing-" + name;
        if (hasMissing) {
            // Called to check that values is an array before it is taken as a mutable reference
            // below.
            json::arrayMember(attribute, "values", metadataFile);
            rapidjson::Value& values = attribute["values"];
            values.PushBack(rapidjson::Value(value.c_str(), static_cast<rapidjson::SizeType>(value.size()), allocator), allocator);
            // One value more may need a wider code type (two values were "bool").
            rapidjson::Value dataType(nominalDataType(values.Size()), allocator);
            if (attribute.HasMember("data-type"))
                attribute["data-type"] = dataType;
            else
                attribute.AddMember("data-type", dataType, allocator);
        }
        return value;
    }
    default:
        koTerminal::exitProgram("Unknown nomimal recovery strategy.");
    }
}

void setBound(rapidjson::Value& attribute, const char* which, double value, rapidjson::Document::AllocatorType& allocator) {
    // A bounds member that is absent or not an object is replaced by an empty object, so the bound
    // can then be set by name.
    if (!attribute.HasMember("bounds") || !attribute["bounds"].IsObject()) {
        attribute.RemoveMember("bounds");
        attribute.AddMember("bounds", rapidjson::Value(rapidjson::kObjectType), allocator);
    }
    rapidjson::Value& bounds = attribute["bounds"];
    // An existing bound is overwritten in place. A new one takes its name by StringRef, without
    // copying; callers pass string literals.
    if (bounds.HasMember(which))
        bounds[which].SetDouble(value);
    else
        bounds.AddMember(rapidjson::StringRef(which), rapidjson::Value(value), allocator);
}

// The stats entry's type must match the metadata's kind. Nominal features go to
// nominalReplacement. Numerical ones build the mean, median, minimum and maximum from the
// statistics and round through float when the data-type is "f32".
std::optional<std::string> computeReplacement(const rapidjson::Document& stats, const std::string& name, int kind,
                                              int nominalStrategy, int numericalStrategy, rapidjson::Value& attribute,
                                              rapidjson::Document::AllocatorType& allocator, const std::string& statsFile,
                                              const std::string& metadataFile) {
    const rapidjson::Value& entry = statsEntry(stats, name, statsFile);
    const bool hasMissing = json::uint64Member(entry, "number-of-missing-values", statsFile) != 0;
    const std::string type = json::stringMember(entry, "type", statsFile);
    if (type != (kind == 0 ? "numerical" : "nominal"))
        koTerminal::exitProgram("Incorrect stats format: " + koTerminal::escapeControl(name));
    if (kind == 1)
        return nominalReplacement(nominalStrategy, entry, name, hasMissing, attribute, allocator, statsFile, metadataFile);

    const auto& figures = json::objectMember(entry, "stats", statsFile);
    const auto& distribution = json::arrayMember(entry, "distribution", statsFile);
    // The median is the entry at index 49, the 50th, so the array must hold at least 50 numbers.
    if (distribution.Size() < 50)
        json::memberError(statsFile, "distribution", "an array of at least 50 numbers");
    const tNumericalStats values{json::numberMember(figures, "mean", statsFile),
                                 json::asNumber(distribution[49], "distribution[49]", statsFile),
                                 json::numberMember(figures, "min", statsFile), json::numberMember(figures, "max", statsFile)};
    const json::Value* dataType = json::findMember(attribute, "data-type");
    const bool single = dataType != nullptr && dataType->IsString() && std::string(dataType->GetString()) == "f32";
    tNumericalReplacement replacement = numericalReplacement(numericalStrategy, values, single, name);
    // Bounds are widened to cover the new value only when the statistics report missing values for
    // the feature.
    if (hasMissing && replacement.newMax)
        setBound(attribute, "max", *replacement.newMax, allocator);
    if (hasMissing && replacement.newMin)
        setBound(attribute, "min", *replacement.newMin, allocator);
    return replacement.text;
}

} // namespace

} // namespace koPrep

namespace {

// Lines left out for lack of cells or as lines of a row split by a quoted line break are faults of
// the data file that the console should show, since the copy then lacks rows of the file; those a
// "remove" strategy leaves out are the user's choice and alone go without a line. Lines of a split
// row that hold cells enough are written as rows of fragments, which the console shows as well.
void reportLeftOutRows(const koPrep::tSanitisedFile& done, const fs::path& dataFile) {
    // The singular form counts every left-out line, removed ones included, matching the count
    // leftOutCount prints.
    const std::string file = koTerminal::escapeControl(dataFile.string());
    if (done.shortRows + done.splitLinesOut != 0) {
        const bool one = done.removedRows + done.shortRows + done.splitLinesOut == 1;
        std::cout << koTerminal::colourYellow << file << ": " << koPrep::leftOutCount(done) << (one ? " was" : " were")
                  << " left out of the cleaned copy: " << koPrep::leftOutReasons(done) << "." << koTerminal::colourReset
                  << std::endl;
    }
    if (done.splitLinesKept != 0) {
        const bool one = done.splitLinesKept == 1;
        std::cout << koTerminal::colourYellow << file << ": " << done.splitLinesKept
                  << (one ? " line of a row split by a quoted line break stayed in the cleaned copy as a row."
                          : " lines of rows split by a quoted line break stayed in the cleaned copy as rows.")
                  << koTerminal::colourReset << std::endl;
    }
}

} // namespace

// Runs in three stages: build the replacements from the three documents, refuse anything that must
// stop the run, then copy all files and write the new metadata.
void sanitiseDataFiles(const fs::path& metadataSettingsFile, const fs::path& featureStatsFile, const fs::path& metadataFile,
                       const std::vector<fs::path>& dataFiles, int nominalStrategy, int numericalStrategy) {
    using namespace koPrep;
    const rapidjson::Document settings =
        koML::loadNamingUnreadMembers(metadataSettingsFile, "metadata-settings-schema.json");
    const rapidjson::Document stats = koML::loadNamingUnreadMembers(featureStatsFile, "feature-stats-schema.json");
    std::vector<std::string> unreadMetadata;
    // Unread metadata members are gathered while loading and named afterwards.
    rapidjson::Document metadata = koML::loadMetadataDocument(metadataFile, {.unreadMembers = &unreadMetadata});
    koML::nameUnreadMembers(metadataFile, unreadMetadata);
    const std::string settingsName = metadataSettingsFile.string();
    const std::string statsName = featureStatsFile.string();
    const std::string metadataName = metadataFile.string();

    std::set<std::string> placeHolders;
    const auto& holders = json::arrayMember(settings, "missing-value-place-holders", settingsName);
    for (rapidjson::SizeType i = 0; i < holders.Size(); ++i)
        placeHolders.insert(json::asString(holders[i], "missing-value-place-holders[" + std::to_string(i) + "]", settingsName));

    std::map<std::string, tFeatureReplacement> replacements;
    json::arrayMember(metadata, "attributes", metadataName);
    rapidjson::Value& attributes = metadata["attributes"];
    for (rapidjson::SizeType i = 0; i < attributes.Size(); ++i) {
        rapidjson::Value& attribute = attributes[i];
        json::asObject(attribute, "attributes[" + std::to_string(i) + "]", metadataName);
        const std::string name = json::stringMember(attribute, "name", metadataName);
        const std::string type = json::stringMember(attribute, "type", metadataName);
        // Kind 0 is numerical and 1 is nominal; these are the codes the sanitiser tasks test.
        int kind = 0;
        if (type == "nominal")
            kind = 1;
        else if (type != "numerical")
            koTerminal::exitProgram("Unknown attribute type: " + koTerminal::escapeControl(type));
        // May edit this attribute in the metadata document, which is later written as its clean
        // copy.
        std::optional<std::string> replacement = computeReplacement(stats, name, kind, nominalStrategy, numericalStrategy,
                                                                    attribute, metadata.GetAllocator(), statsName, metadataName);
        // With a repeated attribute name, emplace keeps the first replacement.
        replacements.emplace(name, tFeatureReplacement{kind, std::move(replacement)});
    }
    const std::size_t attributeCount = attributes.Size();

    // Every check that can refuse the run comes before the first file is written: the metadata
    // must hold three attributes or more, each header must name every attribute once, and no
    // output may replace an input.
    const fs::path newMetadataFile = cleanCopyPath(metadataFile);
    std::vector<fs::path> outputs;
    for (const fs::path& dataFile : dataFiles)
        outputs.push_back(cleanCopyPath(dataFile));
    // Only the data copies go through the special-side-file check; the metadata copy is added
    // after it.
    koML::refuseSpecialSideFiles(outputs);
    outputs.push_back(newMetadataFile);
    std::vector<fs::path> inputs = dataFiles;
    inputs.insert(inputs.end(), {metadataSettingsFile, featureStatsFile, metadataFile});
    koML::refuseOverwrites(inputs, outputs);
    // Each header is read and planned once here and the plan discarded, so a file that lacks an
    // attribute ends the run before any copy exists.
    for (const fs::path& dataFile : dataFiles) {
        std::ifstream file = openDataFile(dataFile);
        const std::vector<std::string> header = readHeader(file, dataFile);
        refuseTooFewAttributes(attributeCount);
        columnPlan(header, replacements, dataFile);
    }

    std::cout << "Starting files sanitation..." << std::endl;
    std::vector<tSimpleSanitiserInput> tasks;
    // The pointers refer to locals of this function and to elements of dataFiles, all of which
    // outlive the batch.
    for (const fs::path& dataFile : dataFiles)
        tasks.push_back({&placeHolders, &replacements, attributeCount, &dataFile});
    Basics::Batch<16u, SimpleCSVSanitiser> batch(SimpleCSVSanitiser{});
    const std::vector<tSanitisedFile> sanitised = batch.exec(std::move(tasks));
    // The results are indexed like dataFiles.
    for (std::size_t i = 0; i < sanitised.size(); ++i) {
        std::cout << "Sanitised datafile has been saved: " << koTerminal::colourBlue << sanitised[i].path.string()
                  << koTerminal::colourReset << std::endl;
        reportLeftOutRows(sanitised[i], dataFiles[i]);
    }
    // Written after every data copy has been made.
    koML::writeJsonPretty({std::move(metadata), newMetadataFile});
    std::cout << "New metadata file has been saved: " << koTerminal::colourBlue << newMetadataFile.string()
              << koTerminal::colourReset << std::endl;
}
