#include "core/DataSet.h"

#include "core/Metadata.h"
#include "core/Terminal.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace koML {

namespace {

using koTerminal::escapeControl;

DataColumn::tStorage makeStorage(tDataTypeId type, std::uint64_t rows) {
    if (type >= dataTypeCount) unknownBasicDataType(type);
    return visitDataType(type, [rows](auto t) -> DataColumn::tStorage {
        using V = typename decltype(t)::type;
        if constexpr (std::is_void_v<V>) return std::monostate{};
        else return std::vector<V>(static_cast<std::size_t>(rows));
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

// Lines of the file: every '\n' ends one, and a last line with characters but no '\n' counts too.
std::uint64_t countLines(std::ifstream& stream) {
    std::vector<char> buffer(1 << 20);
    std::uint64_t lines = 0;
    char last = '\n';
    while (stream) {
        stream.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = stream.gcount();
        if (got <= 0) break;
        lines += static_cast<std::uint64_t>(std::count(buffer.data(), buffer.data() + got, '\n'));
        last = buffer[static_cast<std::size_t>(got) - 1];
    }
    if (last != '\n') ++lines;
    return lines;
}

[[noreturn]] void tooFewCells(std::uint64_t lineNumber, const std::filesystem::path& path) {
    koTerminal::exitProgram("Too few cells in line " + std::to_string(lineNumber) + ": " + escapeControl(path.string()));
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
                                     const std::string& type, const std::filesystem::path& path) {
    if (type != "CSV") koTerminal::exitProgram("Unknown data type: " + escapeControl(type));
    return readCsvDataSet(metadata, columns, path);
}

std::unique_ptr<DataSet> loadDataSet(const tDataSource& source) {
    return loadDataSet(*source.metadata, *source.columns, *source.type, *source.path);
}

std::unique_ptr<DataSet> readCsvDataSet(const tMetadata& metadata, const std::set<std::string>& columns,
                                        const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream.is_open()) koTerminal::exitProgram("Could not open file: " + escapeControl(path.string()));
    const std::uint64_t lines = countLines(stream);
    if (lines < 2) koTerminal::exitProgram("Could not find at least two lines: " + escapeControl(path.string()));
    const std::uint64_t rows = lines - 1;
    stream.clear();
    stream.seekg(0);

    auto dataSet = std::make_unique<DataSet>();
    std::string line;
    std::getline(stream, line);

    // Header: one keep flag per cell; kept cells become columns in header order.
    std::vector<bool> keep;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        const std::size_t end = comma == std::string::npos ? line.size() : comma;
        std::string name = line.substr(start, end - start);
        std::erase_if(name, isCarriageReturnOrQuote);
        const bool kept = columns.count(name) != 0;
        keep.push_back(kept);
        if (kept) {
            auto found = metadata.featureMap.find(name);
            if (found == metadata.featureMap.end())
                koTerminal::exitProgram("Unknown feature's attribute: " + escapeControl(name));
            dataSet->addColumn(std::make_unique<Feature>(std::move(name), found->second, rows));
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    const std::size_t headerCells = keep.size();
    std::vector<Feature*> targets;
    targets.reserve(dataSet->columns.size());
    for (auto& feature : dataSet->columns) targets.push_back(feature.get());

    // Data lines: every kept cell is parsed where it is split, NUL-terminated in place.
    std::uint64_t row = 0;
    while (row < rows && std::getline(stream, line)) {
        const std::uint64_t lineNumber = row + 2;
        if (line.empty()) tooFewCells(lineNumber, path);
        char* text = line.data();
        const std::size_t length = line.size();
        std::size_t cell = 0;
        std::size_t kept = 0;
        std::size_t begin = 0;
        while (cell < headerCells) {
            const char* comma = static_cast<const char*>(std::memchr(text + begin, ',', length - begin));
            const std::size_t end = comma == nullptr ? length : static_cast<std::size_t>(comma - text);
            if (keep[cell]) {
                text[end] = '\0';
                const Feature& feature = *targets[kept];
                const std::string_view cellText(text + begin, end - begin);
                const DataValue value = feature.attribute->parse(cellText);
                if (isEmptyValue(value))
                    koTerminal::exitProgram("Could not parse data value: " + escapeControl(cellText));
                targets[kept]->set(row, value);
                ++kept;
            }
            ++cell;
            if (comma == nullptr) break;
            begin = end + 1;
        }
        if (cell < headerCells) tooFewCells(lineNumber, path);
        ++row;
    }
    return dataSet;
}

std::vector<DataValue> readInstance(const std::vector<const Feature*>& features, std::size_t row) {
    std::vector<DataValue> instance;
    instance.reserve(features.size());
    for (const Feature* feature : features) instance.push_back(feature->get(row));
    return instance;
}

} // namespace koML
