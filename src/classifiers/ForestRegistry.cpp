#include "classifiers/ForestRegistry.h"

namespace koML {

// One table object per instance, made on first use; filled at start-up, read afterwards.
tNameTable<tForestTraits>& forestTraitsTable() {
    static tNameTable<tForestTraits> table;
    return table;
}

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

#define TOVAN_FOREST_REGISTRY_INSTANCE(T, N, V)                             \
    template tNameTable<tForestGrowerMaker<T>>& forestGrowerTable<T, N, V>();     \
    template tNameTable<tTreelessGrowerMaker<T>>& treelessGrowerTable<T, N, V>(); \
    template tNameTable<tWrappingGrowerMaker<T>>& wrappingGrowerTable<T, N, V>();
TOVAN_EACH_LABEL_TYPE_AND_RUN_MODE(TOVAN_FOREST_REGISTRY_INSTANCE)

} // namespace koML
