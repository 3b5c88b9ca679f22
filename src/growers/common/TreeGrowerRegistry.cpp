#include "growers/common/TreeGrowerRegistry.h"

namespace koML {

// One table per label type, made on first use; filled at start-up, read afterwards.
template <class T>
tNameTable<tTreeGrowerMaker<T>>& treeGrowerTable() {
    static tNameTable<tTreeGrowerMaker<T>> table;
    return table;
}

#define TOVAN_TREE_GROWER_REGISTRY_INSTANCE(T) template tNameTable<tTreeGrowerMaker<T>>& treeGrowerTable<T>();
TOVAN_EACH_LABEL_TYPE(TOVAN_TREE_GROWER_REGISTRY_INSTANCE)

} // namespace koML
