#include "learners/GrowerFactory.h"

#include "classifiers/ForestRegistry.h"
#include "core/Terminal.h"
#include "growers/common/TreeGrowerRegistry.h"

namespace koML {

template <class T>
std::unique_ptr<PartitionTreeGrower<T>> makeTreeGrower(const std::string& type, const tTreeSettings& settings) {
    const tTreeGrowerMaker<T>* maker = treeGrowerTable<T>().find(type);
    if (maker == nullptr) koTerminal::exitProgram("Unknown tree grower settings: " + koTerminal::escapeControl(type));
    return (*maker)(settings);
}

template <class T, unsigned N, bool V>
std::unique_ptr<IClassifierGrower<T>> makeForestGrower(const std::string& type, const tForestSettings& settings,
                                                       std::unique_ptr<PartitionTreeGrower<T>>&& treeGrower) {
    const tForestGrowerMaker<T>* maker = forestGrowerTable<T, N, V>().find(type);
    if (maker == nullptr)
        koTerminal::exitProgram("Unknown forest grower settings: " + koTerminal::escapeControl(type));
    return (*maker)(settings, std::move(treeGrower));
}

template <class T, unsigned N, bool V>
std::unique_ptr<IClassifierGrower<T>> makeClassifierGrower(const tGrowerSettings& settings) {
    if (const tTreelessGrowerMaker<T>* treeless = treelessGrowerTable<T, N, V>().find(settings.forestType))
        return (*treeless)(settings.forest, settings.tree);
    std::unique_ptr<PartitionTreeGrower<T>> treeGrower = makeTreeGrower<T>(settings.treeType, settings.tree);
    if (const tWrappingGrowerMaker<T>* wrapping = wrappingGrowerTable<T, N, V>().find(settings.forestType))
        return (*wrapping)(settings.forest, settings.tree, std::move(treeGrower));
    return makeForestGrower<T, N, V>(settings.forestType, settings.forest, std::move(treeGrower));
}

#define TOVAN_GROWER_FACTORY_INSTANCE_NV(T, N, V)                                                              \
    template std::unique_ptr<IClassifierGrower<T>> makeClassifierGrower<T, N, V>(const tGrowerSettings&);     \
    template std::unique_ptr<IClassifierGrower<T>> makeForestGrower<T, N, V>(                                  \
        const std::string&, const tForestSettings&, std::unique_ptr<PartitionTreeGrower<T>>&&);
#define TOVAN_GROWER_FACTORY_INSTANCE(T)                                                                        \
    template std::unique_ptr<PartitionTreeGrower<T>> makeTreeGrower<T>(const std::string&, const tTreeSettings&); \
    TOVAN_GROWER_FACTORY_INSTANCE_NV(T, 1u, false)                                                              \
    TOVAN_GROWER_FACTORY_INSTANCE_NV(T, 16u, false)                                                             \
    TOVAN_GROWER_FACTORY_INSTANCE_NV(T, 16u, true)
TOVAN_GROWER_FACTORY_INSTANCE(bool)
TOVAN_GROWER_FACTORY_INSTANCE(unsigned char)
TOVAN_GROWER_FACTORY_INSTANCE(unsigned short)
TOVAN_GROWER_FACTORY_INSTANCE(unsigned int)
TOVAN_GROWER_FACTORY_INSTANCE(unsigned long long)

} // namespace koML
