#pragma once

#include "classifiers/ClassifierGrower.h"
#include "core/ForestSettings.h"
#include "core/TreeSettings.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace koML {

// The name registry behind the grower factories. Every family of tree growers or forest growers
// adds its names in one registration function, called from the start-up list (koML::
// registerFamilies) before any learner is built; afterwards the tables are only read. A name not
// registered is unknown to the factories, which end the program with their "Unknown ..." messages.

// Builds a tree grower over T from the tree settings.
template <class T>
using tTreeGrowerMaker = std::unique_ptr<PartitionTreeGrower<T>> (*)(const tTreeSettings&);
// Builds a forest grower from the forest settings and the tree grower, which it takes over.
template <class T>
using tForestGrowerMaker = std::unique_ptr<IClassifierGrower<T>> (*)(const tForestSettings&,
                                                                     std::unique_ptr<PartitionTreeGrower<T>>&&);
// Builds a classifier grower that grows its own kind of trees from the tree settings: the tree
// type is never looked at.
template <class T>
using tTreelessGrowerMaker = std::unique_ptr<IClassifierGrower<T>> (*)(const tForestSettings&, const tTreeSettings&);
// Builds a classifier grower around the tree grower named by the tree type (taken over), with the
// tree settings at hand.
template <class T>
using tWrappingGrowerMaker = std::unique_ptr<IClassifierGrower<T>> (*)(const tForestSettings&, const tTreeSettings&,
                                                                       std::unique_ptr<PartitionTreeGrower<T>>&&);

// Names and makers in registration order; names match whole and case-sensitively. Registering a
// name again replaces its maker.
template <class Maker>
class tNameTable {
public:
    void add(std::string_view name, Maker maker) {
        for (auto& entry : entries) {
            if (entry.first == name) {
                entry.second = maker;
                return;
            }
        }
        entries.emplace_back(std::string(name), maker);
    }
    // The maker of that name, or nullptr.
    Maker find(std::string_view name) const {
        for (const auto& entry : entries)
            if (entry.first == name) return entry.second;
        return nullptr;
    }

private:
    std::vector<std::pair<std::string, Maker>> entries;
};

// The tables: tree growers per label type; the rest per label type, concurrency and verbosity.
template <class T>
tNameTable<tTreeGrowerMaker<T>>& treeGrowerTable();
template <class T, unsigned N, bool V>
tNameTable<tForestGrowerMaker<T>>& forestGrowerTable();
template <class T, unsigned N, bool V>
tNameTable<tTreelessGrowerMaker<T>>& treelessGrowerTable();
template <class T, unsigned N, bool V>
tNameTable<tWrappingGrowerMaker<T>>& wrappingGrowerTable();

// Runs f.template operator()<T>() for the five label types.
template <class F>
void forEachLabelType(F&& f) {
    f.template operator()<bool>();
    f.template operator()<unsigned char>();
    f.template operator()<unsigned short>();
    f.template operator()<unsigned int>();
    f.template operator()<unsigned long long>();
}

// Runs f.template operator()<N, V>() for the three built combinations of concurrency and verbosity.
template <class F>
void forEachRunMode(F&& f) {
    f.template operator()<1u, false>();
    f.template operator()<16u, false>();
    f.template operator()<16u, true>();
}

template <template <class> class Grower, class T>
std::unique_ptr<PartitionTreeGrower<T>> makeTreeGrowerOf(const tTreeSettings& settings) {
    return std::make_unique<Grower<T>>(settings);
}

template <template <class, unsigned, bool> class Forest, class T, unsigned N, bool V>
std::unique_ptr<IClassifierGrower<T>> makeForestGrowerOf(const tForestSettings& settings,
                                                         std::unique_ptr<PartitionTreeGrower<T>>&& treeGrower) {
    return std::make_unique<Forest<T, N, V>>(settings, std::move(treeGrower));
}

// Registers a tree-grower class template (constructed from tTreeSettings) for every label type.
template <template <class> class Grower>
void registerTreeGrowerFamily(std::string_view name) {
    forEachLabelType([name]<class T>() { treeGrowerTable<T>().add(name, &makeTreeGrowerOf<Grower, T>); });
}

// Registers a forest-grower class template (constructed from tForestSettings and the tree grower)
// for every label type, concurrency and verbosity.
template <template <class, unsigned, bool> class Forest>
void registerForestGrowerFamily(std::string_view name) {
    forEachLabelType([name]<class T>() {
        forEachRunMode([name]<unsigned N, bool V>() {
            forestGrowerTable<T, N, V>().add(name, &makeForestGrowerOf<Forest, T, N, V>);
        });
    });
}

#define TOVAN_GROWER_REGISTRY_EXTERN_NV(T, N, V)                                                   \
    extern template tNameTable<tForestGrowerMaker<T>>& forestGrowerTable<T, N, V>();             \
    extern template tNameTable<tTreelessGrowerMaker<T>>& treelessGrowerTable<T, N, V>();         \
    extern template tNameTable<tWrappingGrowerMaker<T>>& wrappingGrowerTable<T, N, V>();
#define TOVAN_GROWER_REGISTRY_EXTERN(T)                                    \
    extern template tNameTable<tTreeGrowerMaker<T>>& treeGrowerTable<T>(); \
    TOVAN_GROWER_REGISTRY_EXTERN_NV(T, 1u, false)                          \
    TOVAN_GROWER_REGISTRY_EXTERN_NV(T, 16u, false)                         \
    TOVAN_GROWER_REGISTRY_EXTERN_NV(T, 16u, true)
TOVAN_GROWER_REGISTRY_EXTERN(bool)
TOVAN_GROWER_REGISTRY_EXTERN(unsigned char)
TOVAN_GROWER_REGISTRY_EXTERN(unsigned short)
TOVAN_GROWER_REGISTRY_EXTERN(unsigned int)
TOVAN_GROWER_REGISTRY_EXTERN(unsigned long long)
#undef TOVAN_GROWER_REGISTRY_EXTERN
#undef TOVAN_GROWER_REGISTRY_EXTERN_NV

} // namespace koML
