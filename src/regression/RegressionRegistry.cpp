#include "regression/RegressionRegistry.h"
#include "core/Instances.h"

namespace koML {

// One table object per instance, made on first use; filled at start-up, read afterwards.
tNameTable<tForestTraits>& regressionForestTraitsTable() {
    static tNameTable<tForestTraits> table;
    return table;
}

template <class R>
tNameTable<tRegressionTreeGrowerMaker<R>>& regressionTreeGrowerTable() {
    static tNameTable<tRegressionTreeGrowerMaker<R>> table;
    return table;
}

template <class R, unsigned N, bool V>
tNameTable<tRegressionForestGrowerMaker<R>>& regressionForestGrowerTable() {
    static tNameTable<tRegressionForestGrowerMaker<R>> table;
    return table;
}

TOVAN_INSTANTIATE_FUNCTION_EACH_TARGET_TYPE(regressionTreeGrowerTable)
TOVAN_INSTANTIATE_FUNCTION_EACH_TARGET_TYPE_AND_RUN_MODE(regressionForestGrowerTable)

} // namespace koML
