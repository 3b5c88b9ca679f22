#pragma once

#include "core/ForestSettings.h"
#include "core/Instances.h"
#include "core/NameTable.h"
#include "core/TreeSettings.h"
#include "regression/RdGreedyReg1D.h"
#include "regression/RegressionForestGrower.h"

#include <memory>
#include <string_view>
#include <utility>

namespace koML {

// The regression tree and forest types that regression learning knows, in tables of the same kind
// as the classification ones: filled by registerRegressionFamilies at start-up, read afterwards.

template <class R>
using tRegressionTreeGrowerMaker = std::unique_ptr<IPartitionTreeRegGrower<R>> (*)(const tTreeSettings&);
template <class R>
using tRegressionForestGrowerMaker = std::unique_ptr<RegressionForestGrower<R>> (*)(
    const tForestSettings&, std::unique_ptr<IPartitionTreeRegGrower<R>>&&);

// Every regression forest type with what it does with its settings, for all target types.
tNameTable<tForestTraits>& regressionForestTraitsTable();

// Per target type (float, double); forests also per concurrency and verbosity.
template <class R>
tNameTable<tRegressionTreeGrowerMaker<R>>& regressionTreeGrowerTable();
template <class R, unsigned N, bool V>
tNameTable<tRegressionForestGrowerMaker<R>>& regressionForestGrowerTable();

// Runs f.template operator()<R>() for the two target types.
template <class F>
void forEachTargetType(F&& f) {
    f.template operator()<float>();
    f.template operator()<double>();
}

template <template <class> class Grower>
void registerRegressionTreeGrowerFamily(std::string_view name) {
    forEachTargetType([name]<class R>() {
        regressionTreeGrowerTable<R>().add(name, [](const tTreeSettings& settings) {
            return std::unique_ptr<IPartitionTreeRegGrower<R>>(std::make_unique<Grower<R>>(settings));
        });
    });
}

template <template <class, unsigned, bool> class Forest>
void registerRegressionForestGrowerFamily(std::string_view name, tForestTraits traits = {}) {
    regressionForestTraitsTable().add(name, traits);
    forEachTargetType([name]<class R>() {
        forEachRunMode([name]<unsigned N, bool V>() {
            regressionForestGrowerTable<R, N, V>().add(
                name, [](const tForestSettings& settings, std::unique_ptr<IPartitionTreeRegGrower<R>>&& treeGrower) {
                    return std::unique_ptr<RegressionForestGrower<R>>(
                        std::make_unique<Forest<R, N, V>>(settings, std::move(treeGrower)));
                });
        });
    });
}

TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE(regressionTreeGrowerTable)
TOVAN_EXTERN_FUNCTION_EACH_TARGET_TYPE_AND_RUN_MODE(regressionForestGrowerTable)

} // namespace koML
