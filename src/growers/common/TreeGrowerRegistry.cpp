#include "growers/common/TreeGrowerRegistry.h"
#include "core/Instances.h"

namespace koML {

// One table per label type, made on first use; filled at start-up, read afterwards.
template <class T>
tNameTable<tTreeGrowerMaker<T>>& treeGrowerTable() {
    static tNameTable<tTreeGrowerMaker<T>> table;
    return table;
}

TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(treeGrowerTable)

} // namespace koML
