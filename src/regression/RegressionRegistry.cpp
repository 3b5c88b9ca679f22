#include "regression/RegressionRegistry.h"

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

#define TOVAN_REGRESSION_REGISTRY_INSTANCE_NV(R, N, V) \
    template tNameTable<tRegressionForestGrowerMaker<R>>& regressionForestGrowerTable<R, N, V>();
#define TOVAN_REGRESSION_REGISTRY_INSTANCE(R)                                        \
    template tNameTable<tRegressionTreeGrowerMaker<R>>& regressionTreeGrowerTable<R>(); \
    TOVAN_EACH_RUN_MODE_OF(TOVAN_REGRESSION_REGISTRY_INSTANCE_NV, R)
TOVAN_REGRESSION_REGISTRY_INSTANCE(float)
TOVAN_REGRESSION_REGISTRY_INSTANCE(double)

} // namespace koML
