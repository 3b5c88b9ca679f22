#pragma once

#include "classifiers/ClassifierGrower.h"
#include "core/ForestSettings.h"
#include "core/Instances.h"
#include "core/NameTable.h"
#include "core/TreeSettings.h"

#include <memory>
#include <string_view>
#include <utility>

namespace koML {

// The forest types ("forest-settings" "type") that the classifier-grower factory knows: tables per
// label type, concurrency and verbosity, filled by each forest family's registration function from
// the family's own folder. Three kinds of forest grower:
//   - forest growers, built from the forest settings around the tree grower that the tree type
//     names (the forest-grower factory's table);
//   - treeless growers, which grow their own kind of trees from the tree settings: the tree type
//     is never looked at;
//   - wrapping growers, built around the tree grower that the tree type names, with the tree
//     settings at hand (they grow parts of each tree themselves).

template <class T>
using tForestGrowerMaker = std::unique_ptr<IClassifierGrower<T>> (*)(const tForestSettings&,
                                                                     std::unique_ptr<PartitionTreeGrower<T>>&&);
template <class T>
using tTreelessGrowerMaker = std::unique_ptr<IClassifierGrower<T>> (*)(const tForestSettings&, const tTreeSettings&);
template <class T>
using tWrappingGrowerMaker = std::unique_ptr<IClassifierGrower<T>> (*)(const tForestSettings&, const tTreeSettings&,
                                                                       std::unique_ptr<PartitionTreeGrower<T>>&&);

// Every forest type of the three kinds, with what it does with its settings: one table for all
// label types, concurrencies and verbosities.
tNameTable<tForestTraits>& forestTraitsTable();

template <class T, unsigned N, bool V>
tNameTable<tForestGrowerMaker<T>>& forestGrowerTable();
template <class T, unsigned N, bool V>
tNameTable<tTreelessGrowerMaker<T>>& treelessGrowerTable();
template <class T, unsigned N, bool V>
tNameTable<tWrappingGrowerMaker<T>>& wrappingGrowerTable();

template <template <class, unsigned, bool> class Forest, class T, unsigned N, bool V>
std::unique_ptr<IClassifierGrower<T>> makeForestGrowerOf(const tForestSettings& settings,
                                                         std::unique_ptr<PartitionTreeGrower<T>>&& treeGrower) {
    return std::make_unique<Forest<T, N, V>>(settings, std::move(treeGrower));
}

template <template <class, unsigned, bool> class Forest, class T, unsigned N, bool V>
std::unique_ptr<IClassifierGrower<T>> makeTreelessGrowerOf(const tForestSettings& forest, const tTreeSettings& tree) {
    return std::make_unique<Forest<T, N, V>>(forest, tree);
}

template <template <class, unsigned, bool> class Forest, class T, unsigned N, bool V>
std::unique_ptr<IClassifierGrower<T>> makeWrappingGrowerOf(const tForestSettings& forest, const tTreeSettings& tree,
                                                           std::unique_ptr<PartitionTreeGrower<T>>&& treeGrower) {
    return std::make_unique<Forest<T, N, V>>(forest, tree, std::move(treeGrower));
}

// Registers a forest-grower class template, constructed from (tForestSettings, the tree grower),
// for every label type, concurrency and verbosity, with its traits.
template <template <class, unsigned, bool> class Forest>
void registerForestGrowerFamily(std::string_view name, tForestTraits traits = {}) {
    forestTraitsTable().add(name, traits);
    forEachLabelType([name]<class T>() {
        forEachRunMode([name]<unsigned N, bool V>() {
            forestGrowerTable<T, N, V>().add(name, &makeForestGrowerOf<Forest, T, N, V>);
        });
    });
}

// Registers a classifier-grower class template constructed from (tForestSettings, tTreeSettings).
template <template <class, unsigned, bool> class Forest>
void registerTreelessGrowerFamily(std::string_view name, tForestTraits traits = {}) {
    forestTraitsTable().add(name, traits);
    forEachLabelType([name]<class T>() {
        forEachRunMode([name]<unsigned N, bool V>() {
            treelessGrowerTable<T, N, V>().add(name, &makeTreelessGrowerOf<Forest, T, N, V>);
        });
    });
}

// Registers a classifier-grower class template constructed from (tForestSettings, tTreeSettings,
// the tree grower).
template <template <class, unsigned, bool> class Forest>
void registerWrappingGrowerFamily(std::string_view name, tForestTraits traits = {}) {
    forestTraitsTable().add(name, traits);
    forEachLabelType([name]<class T>() {
        forEachRunMode([name]<unsigned N, bool V>() {
            wrappingGrowerTable<T, N, V>().add(name, &makeWrappingGrowerOf<Forest, T, N, V>);
        });
    });
}

TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE_AND_RUN_MODE(forestGrowerTable)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE_AND_RUN_MODE(treelessGrowerTable)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE_AND_RUN_MODE(wrappingGrowerTable)

} // namespace koML
