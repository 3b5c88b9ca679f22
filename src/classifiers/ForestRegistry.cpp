/*
 * Holds every forest-type registry as a function-local static, so a table exists before any
 * registration function adds to it, whatever the order of start-up.
 */
#include "classifiers/ForestRegistry.h"
#include "core/Instances.h"

namespace koML {

// One table object per instance, made on first use; filled at start-up, read afterwards.
tNameTable<tForestTraits>& forestTraitsTable() {
    // Not a template, so this single table serves every label type and run mode.
    static tNameTable<tForestTraits> table;
    return table;
}

// Each <T, N, V> instantiation has its own static table, so a family registers once per
// combination.
template <class T, unsigned N, bool V>
tNameTable<tForestGrowerMaker<T>>& forestGrowerTable() {
    static tNameTable<tForestGrowerMaker<T>> table;
    return table;
}

template <class T, unsigned N, bool V>
tNameTable<tTreelessGrowerMaker<T>>& treelessGrowerTable() {
    static tNameTable<tTreelessGrowerMaker<T>> table;
    return table;
}

template <class T, unsigned N, bool V>
tNameTable<tWrappingGrowerMaker<T>>& wrappingGrowerTable() {
    static tNameTable<tWrappingGrowerMaker<T>> table;
    return table;
}

// Instantiates the table functions declared extern in the header.
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE_AND_RUN_MODE(forestGrowerTable)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE_AND_RUN_MODE(treelessGrowerTable)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE_AND_RUN_MODE(wrappingGrowerTable)

} // namespace koML
