/*
 * Builds growers by looking their names up in the registry tables. makeClassifierGrower first
 * tries the treeless table. Failing that, it builds the tree grower and tries the wrapping table,
 * and finally hands the tree grower to the forest table. An unknown tree or forest name ends the
 * program with the escaped name.
 */
#include "learners/GrowerFactory.h"

#include "classifiers/ForestRegistry.h"
#include "core/Terminal.h"
#include "growers/common/TreeGrowerRegistry.h"
#include "core/Instances.h"

namespace koML {

template <class T>
std::unique_ptr<PartitionTreeGrower<T>> makeTreeGrower(const std::string& type, const tTreeSettings& settings) {
    const tTreeGrowerMaker<T>* maker = treeGrowerTable<T>().find(type);
    // The name is escaped so that control characters in the settings stay out of the error text.
    if (maker == nullptr) koTerminal::exitProgram("Unknown tree grower settings: " + koTerminal::escapeControl(type));
    return (*maker)(settings);
}

template <class T, unsigned N, bool V>
std::unique_ptr<IClassifierGrower<T>> makeForestGrower(const std::string& type, const tForestSettings& settings,
                                                       std::unique_ptr<PartitionTreeGrower<T>>&& treeGrower) {
    const tForestGrowerMaker<T>* maker = forestGrowerTable<T, N, V>().find(type);
    if (maker == nullptr)
        koTerminal::exitProgram("Unknown forest grower settings: " + koTerminal::escapeControl(type));
    // The tree grower is moved out of the caller's holder only here, once the name is known.
    return (*maker)(settings, std::move(treeGrower));
}

template <class T, unsigned N, bool V>
std::unique_ptr<IClassifierGrower<T>> makeClassifierGrower(const tGrowerSettings& settings) {
    // This is checked before the tree type is read, so a treeless forest works even when the tree
    // type name is unknown.
    if (const tTreelessGrowerMaker<T>* treeless = treelessGrowerTable<T, N, V>().find(settings.forestType))
        return (*treeless)(settings.forest, settings.tree);
    // From here on, an unknown tree type ends the program before the forest name is ever checked.
    std::unique_ptr<PartitionTreeGrower<T>> treeGrower = makeTreeGrower<T>(settings.treeType, settings.tree);
    if (const tWrappingGrowerMaker<T>* wrapping = wrappingGrowerTable<T, N, V>().find(settings.forestType))
        return (*wrapping)(settings.forest, settings.tree, std::move(treeGrower));
    return makeForestGrower<T, N, V>(settings.forestType, settings.forest, std::move(treeGrower));
}

// The tree builder is instantiated per label type; the classifier and forest builders per label
// type and run mode.
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(makeTreeGrower)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE_AND_RUN_MODE(makeClassifierGrower)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE_AND_RUN_MODE(makeForestGrower)

} // namespace koML
