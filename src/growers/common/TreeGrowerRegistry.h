#pragma once

#include "core/Instances.h"
#include "core/NameTable.h"
#include "trees/PartitionTree.h"
#include "core/TreeSettings.h"

#include <memory>
#include <string_view>

namespace koML {

// The tree types ("tree-settings" "type") that the classifier-grower factory knows: one table per
// label type, filled by each tree-grower family's registration function from the family's own
// folder.

// Builds a tree grower over T from the tree settings.
template <class T>
using tTreeGrowerMaker = std::unique_ptr<PartitionTreeGrower<T>> (*)(const tTreeSettings&);

template <class T>
tNameTable<tTreeGrowerMaker<T>>& treeGrowerTable();

template <template <class> class Grower, class T>
std::unique_ptr<PartitionTreeGrower<T>> makeTreeGrowerOf(const tTreeSettings& settings) {
    return std::make_unique<Grower<T>>(settings);
}

// Registers a tree-grower class template (constructed from tTreeSettings) for every label type.
template <template <class> class Grower>
void registerTreeGrowerFamily(std::string_view name) {
    forEachLabelType([name]<class T>() { treeGrowerTable<T>().add(name, &makeTreeGrowerOf<Grower, T>); });
}

// Registers a maker function template (one instance per label type) under a name: for growers that
// some label types refuse.
template <template <class> class Maker>
void registerTreeGrowerMaker(std::string_view name) {
    forEachLabelType([name]<class T>() { treeGrowerTable<T>().add(name, &Maker<T>::make); });
}

TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(treeGrowerTable)

} // namespace koML
