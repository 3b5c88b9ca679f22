#pragma once

#include "classifiers/ClassifierGrower.h"
#include "core/ForestSettings.h"
#include "core/GrowerSettings.h"
#include "core/TreeSettings.h"
#include "core/Instances.h"

#include <cstdint>
#include <memory>
#include <string>

namespace koML {

// Turns the grower settings into a ready classifier grower that owns its tree grower: a forest that
// grows its own kind of trees is built without looking at the tree type; otherwise the tree grower is
// built by name ("Unknown tree grower settings: " + name when unknown), wrapped by a forest that
// embeds it, or handed with the forest settings to makeForestGrower. Never returns an empty pointer.
template <class T, unsigned N, bool V>
std::unique_ptr<IClassifierGrower<T>> makeClassifierGrower(const tGrowerSettings& settings);

// The forest grower of that name, holding a copy of the settings and the tree grower (taken out of
// the caller's holder only when the name is known). Any other name ends the program with
// "Unknown forest grower settings: " + name.
template <class T, unsigned N, bool V>
std::unique_ptr<IClassifierGrower<T>> makeForestGrower(const std::string& type, const tForestSettings& settings,
                                                       std::unique_ptr<PartitionTreeGrower<T>>&& treeGrower);

// The tree grower of that name for label type T; any other name ends the program with
// "Unknown tree grower settings: " + name.
template <class T>
std::unique_ptr<PartitionTreeGrower<T>> makeTreeGrower(const std::string& type, const tTreeSettings& settings);

TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(makeTreeGrower)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE_AND_RUN_MODE(makeClassifierGrower)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE_AND_RUN_MODE(makeForestGrower)

} // namespace koML
