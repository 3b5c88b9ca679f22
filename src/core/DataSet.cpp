#include "core/DataSet.h"

#include "core/CsvCell.h"
#include "core/FileDigest.h"
#include "core/FileReading.h"
#include "core/HugePages.h"
#include "core/Metadata.h"
#include "core/Parallel.h"
#include "core/Terminal.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace koML {

namespace {

using koTerminal::escapeControl;

DataColumn::tStorage makeStorage(tDataTypeId type, std::uint64_t rows) {
    if (type >= dataTypeCount) unknownBasicDataType(type);
    return visitDataType(type, [rows](auto t) -> DataColumn::tStorage {
        using V = typename decltype(t)::type;
        if constexpr (std::is_void_v<V>) return std::monostate{};
        else {
            // Reserved first, so that the zeros are written on the pages the advice asks for.
            std::vector<V> values;
            values.reserve(static_cast<std::size_t>(rows));
            if constexpr (!std::is_same_v<V, bool>) adviseHugePages(values.data(), values.capacity() * sizeof(V));
            values.resize(static_cast<std::size_t>(rows));
            return values;
        }
    });
}

using tSetter = void (*)(DataColumn&, std::uint64_t, const DataValue&);
using tGetter = DataValue (*)(const DataColumn&, std::uint64_t);

constexpr auto setters = makeDataTypeTable([](auto t) -> tSetter {
    using V = typename decltype(t)::type;
    if constexpr (std::is_void_v<V>) {
        return [](DataColumn&, std::uint64_t, const DataValue&) {};
    } else {
        return [](DataColumn& column, std::uint64_t row, const DataValue& value) {
            column.values<V>()[row] = std::get<V>(value);
        };
    }
});

constexpr auto getters = makeDataTypeTable([](auto t) -> tGetter {
    using V = typename decltype(t)::type;
    if constexpr (std::is_void_v<V>) {
        return [](const DataColumn&, std::uint64_t) { return DataValue{}; };
    } else {
        return [](const DataColumn& column, std::uint64_t row) { return DataValue{V(column.values<V>()[row])}; };
    }
});

// Lines of the text: every '\n' ends one, and a last line with characters but no '\n' counts too.
std::uint64_t countLines(const std::string& text) {
    const auto lines = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
    return !text.empty() && text.back() != '\n' ? lines + 1 : lines;
}

[[noreturn]] void tooFewCells(std::uint64_t lineNumber, const std::filesystem::path& path) {
    koTerminal::exitProgram("Too few cells in line " + std::to_string(lineNumber) + ": " + escapeControl(path.string()));
}

// Why a data line could not be read: a cell that does not parse, too few cells (a kept cell is
// missing) or too many (cells beyond the header's that hold something).
struct tLineFailure {
    enum class tKind { badCell, tooFewCells, tooManyCells };
    std::uint64_t row;
    tKind kind;
    std::string badCell;
    const Feature* feature = nullptr; // the column of the bad cell
    std::size_t lineCells = 0;        // the cell count of a line with too many
    const char* refused = nullptr;    // the rule of the value check that refuses the bad cell (nullptr: no parse)
};

// The kept columns of a file and how its cells map onto them.
struct tCsvColumns {
    std::vector<bool> keep;               // per header cell
    std::vector<Feature*> targets;        // per kept cell, in header order
    std::vector<tValueRefusal> refusals;  // per kept cell: its value check, or nullptr
    std::size_t needed = 0;               // the cells a line must hold: up to the last kept one
};

// The cell count of a line whose cells beyond the header's hold something, or 0. `from` runs from
// the start of the line's cell number `cell` (the cells before it are read) to the line's end.
std::size_t overlongLineCells(std::string_view from, std::size_t cell, std::size_t headerCells) {
    std::size_t position = 0;
    for (; cell < headerCells; ++cell) {
        const std::size_t comma = from.find(',', position);
        if (comma == std::string_view::npos) return 0;
        position = comma + 1;
    }
    const std::string_view rest = from.substr(position);
    if (holdsOnlyEmptyCells(rest)) return 0;
    return headerCells + static_cast<std::size_t>(std::count(rest.begin(), rest.end(), ',')) + 1;
}

// Parses one data line (without its '\n') into row `row`; each kept cell is NUL-terminated in
// place and handed exactly as split to its attribute's parse. A line may end after its last kept
// cell; cells beyond the header's must be empty (trailing commas). A cell that does not parse in
// a line with too few or too many cells (an empty line, a decimal comma) is reported as the
// line's fault: its values are missing or stand a column off.
std::optional<tLineFailure> readLine(char* text, std::size_t length, std::uint64_t row, const tCsvColumns& columns) {
    using tKind = tLineFailure::tKind;
    const std::size_t headerCells = columns.keep.size();
    auto overlong = [&](std::size_t from, std::size_t cell) -> std::optional<tLineFailure> {
        const std::size_t cells = overlongLineCells(std::string_view(text + from, length - from), cell, headerCells);
        if (cells == 0) return std::nullopt;
        return tLineFailure{row, tKind::tooManyCells, {}, nullptr, cells};
    };
    std::size_t cell = 0;
    std::size_t kept = 0;
    std::size_t begin = 0;
    const char* comma = nullptr;
    while (cell < headerCells) {
        comma = static_cast<const char*>(std::memchr(text + begin, ',', length - begin));
        const std::size_t end = comma == nullptr ? length : static_cast<std::size_t>(comma - text);
        if (columns.keep[cell]) {
            text[end] = '\0';
            Feature& feature = *columns.targets[kept];
            const std::string_view cellText(text + begin, end - begin);
            const DataValue value = feature.attribute->parse(cellText);
            const tValueRefusal refusal = columns.refusals[kept];
            const char* refused = refusal != nullptr && !isEmptyValue(value) ? refusal(value) : nullptr;
            if (isEmptyValue(value) || refused != nullptr) {
                if (comma == nullptr && cell + 1 < columns.needed) return tLineFailure{row, tKind::tooFewCells, {}};
                if (comma != nullptr)
                    if (std::optional<tLineFailure> failure = overlong(end + 1, cell + 1)) return failure;
                return tLineFailure{row, tKind::badCell, std::string(cellText), &feature, 0, refused};
            }
            feature.set(row, value);
            ++kept;
        }
        ++cell;
        if (comma == nullptr) break;
        begin = end + 1;
    }
    if (cell < columns.needed) return tLineFailure{row, tKind::tooFewCells, {}};
    if (comma != nullptr) return overlong(begin, cell);
    return std::nullopt;
}

// Where a bad cell stands, for the messages: "File <path>, line <n>, feature "<name>"".
std::string cellPlace(const tLineFailure& failure, const std::filesystem::path& path) {
    return "File " + escapeControl(path.string()) + ", line " + std::to_string(failure.row + 2) + ", feature \"" +
           escapeControl(failure.feature->name) + "\"";
}

// The message of a bad cell. A cell that does not parse: "Could not parse data value: <cell>", then
// where it stands and why its attribute refuses it (a nominal attribute takes only the values its
// metadata lists, which a new measurement of a column described as nominal often is not). A cell
// that parses but that the reader's value check refuses: the check's rule and the cell, then where
// it stands.
std::string badCellMessage(const tLineFailure& failure, const std::filesystem::path& path) {
    if (failure.refused != nullptr)
        return std::string(failure.refused) + ": " + escapeControl(failure.badCell) + "\n" + cellPlace(failure, path) +
               ".";
    const Attribute& attribute = asAttribute(*failure.feature->attribute);
    const std::string reason =
        attribute.isNominal()
            ? "the value is not among the values of its nominal attribute \"" + escapeControl(attribute.name) +
                  "\" in the metadata."
            : "the value does not read as a number of the data type " + std::string(dataTypeName(attribute.dataType)) +
                  ".";
    return "Could not parse data value: " + escapeControl(failure.badCell) + "\n" + cellPlace(failure, path) + ": " +
           reason;
}

// Rows read by one task: a multiple of 64, so that no two tasks write bits of one word of a
// "bool" column.
constexpr std::uint64_t rowsPerTask = 64 * 64;

// Parses the data lines (each starting at its offset of `starts`, ending before the next '\n' or
// the end of the text) into their rows, in parallel; the failure of the first failing line in
// file order ends the program, so the message is that of a reading from the top.
void readDataLines(std::string& text, const std::vector<std::size_t>& starts, const tCsvColumns& columns,
                   const std::filesystem::path& path) {
    const std::uint64_t rows = starts.size();
    const std::uint64_t tasks = (rows + rowsPerTask - 1) / rowsPerTask;
    std::vector<std::optional<tLineFailure>> failures(tasks);
    Basics::detail::parallelIndices<16u>(tasks, [&](std::size_t task) {
        const std::uint64_t last = std::min(rows, (task + 1) * rowsPerTask);
        for (std::uint64_t row = task * rowsPerTask; row < last; ++row) {
            const std::size_t start = starts[row];
            const std::size_t newline = text.find('\n', start);
            const std::size_t end = newline == std::string::npos ? text.size() : newline;
            failures[task] = readLine(text.data() + start, end - start, row, columns);
            if (failures[task]) return;
        }
    });
    for (const std::optional<tLineFailure>& failure : failures) {
        if (!failure) continue;
        const std::uint64_t lineNumber = failure->row + 2; // the header is line 1
        if (failure->kind == tLineFailure::tKind::tooFewCells) tooFewCells(lineNumber, path);
        if (failure->kind == tLineFailure::tKind::tooManyCells)
            tooManyCells(lineNumber, path, columns.keep.size(), failure->lineCells);
        koTerminal::exitProgram(badCellMessage(*failure, path));
    }
}

// readCsvDataSet, whose allocations are those of the reading of the file.
std::unique_ptr<DataSet> readCsvFile(const tMetadata& metadata, const std::set<std::string>& columns,
                                     const tInputFile& file, const tValueCheck* check, std::string* digest) {
    const std::filesystem::path& path = file.path;
    std::string text = readWholeFile(file);
    if (digest != nullptr) *digest = textDigest(text);
    eraseByteOrderMark(text);
    const std::size_t headerEnd = text.find('\n');
    const std::string line = text.substr(0, headerEnd);
    refuseLoneCarriageReturns(line, headerEnd != std::string::npos, path);
    const std::uint64_t lines = countLines(text);
    if (lines < 2) koTerminal::exitProgram("Could not find at least two lines: " + escapeControl(path.string()));
    const std::uint64_t rows = lines - 1;

    auto dataSet = std::make_unique<DataSet>();

    // Header: one keep flag per cell; kept cells become columns in header order.
    tCsvColumns kept;
    std::vector<std::pair<std::string, const IAttribute*>> keptCells;
    for (std::string& name : headerNames(line, path)) {
        const bool keep = columns.count(name) != 0;
        kept.keep.push_back(keep);
        if (!keep) continue;
        auto found = metadata.featureMap.find(name);
        if (found == metadata.featureMap.end())
            koTerminal::exitProgram("Unknown feature's attribute: " + escapeControl(name));
        refuseUnfitBound(metadata, found->second);
        keptCells.emplace_back(std::move(name), found->second);
    }
    // The columns are made in parallel: filling a new column's pages with zeros is most of the
    // cost of making it, and the page faults of several columns proceed side by side.
    std::vector<std::unique_ptr<Feature>> made(keptCells.size());
    Basics::detail::parallelIndices<16u>(keptCells.size(), [&](std::size_t k) {
        made[k] = std::make_unique<Feature>(std::move(keptCells[k].first), keptCells[k].second, rows);
    });
    for (std::unique_ptr<Feature>& feature : made) kept.targets.push_back(&dataSet->addColumn(std::move(feature)));
    for (const Feature* feature : kept.targets)
        kept.refusals.push_back(check != nullptr && feature->name == check->column ? check->refusal : nullptr);
    for (std::size_t cell = 0; cell < kept.keep.size(); ++cell)
        if (kept.keep[cell]) kept.needed = cell + 1;

    // Data lines: where each starts (row r is line r + 2), then every kept cell parsed where it is
    // split, several lines at a time.
    std::vector<std::size_t> starts;
    starts.reserve(rows);
    for (std::size_t next = headerEnd + 1; starts.size() < rows; next = text.find('\n', next) + 1) starts.push_back(next);
    readDataLines(text, starts, kept, path);
    return dataSet;
}

} // namespace

DataColumn::DataColumn(tDataTypeId dataType, std::uint64_t rowCount)
    : type(dataType), rows(rowCount), storage(makeStorage(dataType, rowCount)) {}

Feature::Feature(std::string name, const IAttribute* attribute, std::uint64_t rowCount)
    : name(std::move(name)), attribute(attribute), data(asAttribute(*attribute).dataType, rowCount) {}

void Feature::set(std::uint64_t row, const DataValue& value) { setters[data.dataType()](data, row, value); }

DataValue Feature::get(std::uint64_t row) const { return getters[data.dataType()](data, row); }

Feature& DataSet::addColumn(std::unique_ptr<Feature> feature) {
    Feature& added = *feature;
    columns.push_back(std::move(feature));
    nameMap.emplace(added.name, &added);
    return added;
}

const Feature* DataSet::find(const std::string& name) const {
    auto found = nameMap.find(name);
    return found == nameMap.end() ? nullptr : found->second;
}

std::uint64_t DataSet::rowCount() const { return columns.empty() ? 0 : columns.front()->data.rowCount(); }

bool isCarriageReturnOrQuote(char c) { return c == '\r' || c == '"'; }

std::unique_ptr<DataSet> loadDataSet(const tMetadata& metadata, const std::set<std::string>& columns,
                                     const std::string& type, const tInputFile& file, const tValueCheck* check,
                                     std::string* digest) {
    if (type != "CSV") koTerminal::exitProgram("Unknown data type: " + escapeControl(type));
    return readCsvDataSet(metadata, columns, file, check, digest);
}

std::unique_ptr<DataSet> loadDataSet(const tDataSource& source) {
    return loadDataSet(*source.metadata, *source.columns, *source.type, *source.path);
}

std::unique_ptr<DataSet> readCsvDataSet(const tMetadata& metadata, const std::set<std::string>& columns,
                                        const tInputFile& file, const tValueCheck* check, std::string* digest) {
    return whileReading(file.path, [&] { return readCsvFile(metadata, columns, file, check, digest); });
}

std::vector<DataValue> readInstance(const std::vector<const Feature*>& features, std::size_t row) {
    std::vector<DataValue> instance;
    instance.reserve(features.size());
    for (const Feature* feature : features) instance.push_back(feature->get(row));
    return instance;
}

void readInstance(const std::vector<const Feature*>& features, std::size_t row, std::vector<DataValue>& instance) {
    instance.resize(features.size());
    for (std::size_t i = 0; i < features.size(); ++i) instance[i] = features[i]->get(row);
}

} // namespace koML
