/*
 * Finds data type ids by name with a linear scan of dataTypeNames and maps ids back to names. A
 * name or id outside the twelve entries ends the program.
 */
#include "core/DataType.h"

#include "core/Terminal.h"

namespace koML {

std::optional<tDataTypeId> findDataType(std::string_view name) {
    for (std::size_t id = 0; id < dataTypeCount; ++id)
        if (dataTypeNames[id] == name) return static_cast<tDataTypeId>(id);
    return std::nullopt;
}

tDataTypeId parseDataType(const std::string& name) {
    if (auto id = findDataType(name)) return *id;
    koTerminal::exitProgram("Unknown DataColumn type.");
}

std::string_view dataTypeName(tDataTypeId id) {
    // An id of 12 or above would index past the table's end, so it is refused before the lookup.
    if (id >= dataTypeCount) unknownBasicDataType(id);
    return dataTypeNames[id];
}

void unknownBasicDataType(unsigned id) {
    koTerminal::exitProgram("Unknown basic data type: " + std::to_string(id));
}

} // namespace koML
