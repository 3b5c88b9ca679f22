#pragma once

#include "core/Attribute.h"
#include "core/DataValue.h"
#include "core/FileReading.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace koML {

struct tMetadata;

// Typed, contiguous storage of one column, created at its final length and zero-filled; rows are
// written by index and never appended. The storage of type id i is std::vector<V> with V the value
// type of id i (std::vector<bool>, one bit per row, for "bool"; nothing for "void"). A nominal
// column holds value codes.
class DataColumn {
public:
    // An id above 11 ends the program with "Unknown basic data type: " + id.
    DataColumn(tDataTypeId dataType, std::uint64_t rowCount);

    tDataTypeId dataType() const { return type; }
    std::uint64_t rowCount() const { return rows; }

    // The typed storage; V must be the value type of the column's id (else std::bad_variant_access).
    // Hot loops take the reference once and index it by row.
    template <class V>
    const std::vector<V>& values() const { return std::get<std::vector<V>>(storage); }
    template <class V>
    std::vector<V>& values() { return std::get<std::vector<V>>(storage); }

    using tStorage = std::variant<std::monostate, std::vector<bool>, std::vector<unsigned char>,
                                  std::vector<unsigned short>, std::vector<unsigned int>,
                                  std::vector<unsigned long long>, std::vector<signed char>, std::vector<short>,
                                  std::vector<int>, std::vector<long long>, std::vector<float>, std::vector<double>>;
    const tStorage& rawStorage() const { return storage; }

private:
    tDataTypeId type;
    std::uint64_t rows;
    tStorage storage;
};

// One named column bound to its attribute (not owned: the metadata's, which must outlive it).
struct Feature {
    // A zero-filled column of the attribute's data type with `rowCount` rows.
    Feature(std::string name, const IAttribute* attribute, std::uint64_t rowCount);

    // Stores the value at the row; the value must hold the column's own alternative
    // (std::bad_variant_access otherwise). Type "void" stores nothing. The row is not checked.
    void set(std::uint64_t row, const DataValue& value);
    // The row's value as a value of the column's type (the empty value for "void").
    DataValue get(std::uint64_t row) const;

    const Attribute& attributeData() const { return asAttribute(*attribute); }

    std::string name;
    const IAttribute* attribute;
    DataColumn data;
};

// The kept columns of one data file, in header order, with a name map (first column of a name wins,
// though the reader refuses a header that names a column twice; walked in ascending byte order).
// Owns its features.
struct DataSet {
    std::vector<std::unique_ptr<Feature>> columns;
    std::map<std::string, Feature*> nameMap;

    // Appends the column and enters its name (a name already present keeps its first column).
    Feature& addColumn(std::unique_ptr<Feature> feature);
    // The column of that name, or nullptr.
    const Feature* find(const std::string& name) const;
    // The row count of the columns (0 without columns).
    std::uint64_t rowCount() const;
};

// Where a data set comes from: the metadata, the header names to keep, the data set type and the
// file (the record the learning and prediction drivers pass around).
struct tDataSource {
    const tMetadata* metadata;
    const std::set<std::string>* columns;
    const std::string* type;
    const std::filesystem::path* path;
};

// A further test that the reader makes of every parsed value of the columns of one name: the rule
// that the value breaks (a clause starting with a capital letter, without a full stop), or nullptr.
// It is called from several threads at once.
using tValueRefusal = const char* (*)(const DataValue& value);
struct tValueCheck {
    std::string column;
    tValueRefusal refusal;
};

// Checks the data set type (exactly "CSV", else "Unknown data type: " + type) and reads the file
// with readCsvDataSet. With `digest`, the digest of the bytes read (core/FileDigest.h) is put
// there: what the data set came from, whatever the file holds before or after. A held file
// (core/FileReading.h, tInputFile) is opened through its folder, and refused unless it is a
// regular file.
std::unique_ptr<DataSet> loadDataSet(const tMetadata& metadata, const std::set<std::string>& columns,
                                     const std::string& type, const tInputFile& file,
                                     const tValueCheck* check = nullptr, std::string* digest = nullptr);
std::unique_ptr<DataSet> loadDataSet(const tDataSource& source);

// Reads a CSV file whose first line is the header. Header cells are split at ',' and cleaned of
// every '\r' and '"' (headerNames, which refuses a header that names a column twice or has two
// columns without a name); only the header names in `columns` are kept, each bound to the
// attribute the metadata's feature map gives it. Every data line is one row; kept cells are
// handed exactly as split (nothing trimmed or removed) to the attribute's parse; the values of
// the columns that `check` names must also pass its test. Failures end the program:
//   "Could not open file: " + path
//   "Could not find at least two lines: " + path
//   path + ": the header names the column \"" + name + "\" twice; ..." (headerNames)
//   path + ": the header has " + count + " columns without a name (columns ...); ..." (headerNames)
//   "Unknown feature's attribute: " + cleaned header name
//   "Bound does not fit the data type of attribute: " + name, and how to write it (refuseUnfitBound)
//   "Could not parse data value: " + cell text, and a second line naming the file, the line and
//       the feature, then why the attribute's reading fails
//   the rule of `check` + ": " + cell text, and a second line naming the file, the line and the
//       feature, for a value that parses but that `check` refuses
//   "Too few cells in line " + line number + ": " + path   (a line, an empty one included, that
//       ends before a kept column; line numbers count from 1, the header being line 1)
//   "Too many cells in line " + line number + ": " + path, and a second line (koML::tooManyCells):
//       a line with cells beyond the header's that are not all empty
// A line may end after its last kept cell, before columns that are not kept; cells beyond the
// header's that are empty (trailing commas) are ignored. Texts from the file are escaped
// (koTerminal::escapeControl). A reading that runs out of memory ends the program as
// outOfMemoryReading says, naming the file.
std::unique_ptr<DataSet> readCsvDataSet(const tMetadata& metadata, const std::set<std::string>& columns,
                                        const tInputFile& file, const tValueCheck* check = nullptr,
                                        std::string* digest = nullptr);

// One row as values, one per feature in list order (capacity reserved to the list's length).
std::vector<DataValue> readInstance(const std::vector<const Feature*>& features, std::size_t row);
// The same into an instance the caller keeps (resized to the list's length), so that a loop over
// many rows reads them without an allocation per row.
void readInstance(const std::vector<const Feature*>& features, std::size_t row, std::vector<DataValue>& instance);

// True for '\r' and '"', the two characters removed from header cells (and by data preparation).
bool isCarriageReturnOrQuote(char c);

} // namespace koML
