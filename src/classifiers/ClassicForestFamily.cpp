/*
 * Registers ClassicForestGrower under the forest type name "ClassicForest" through the forest
 * registry's grower-family template.
 */
#include "classifiers/ClassicForestFamily.h"

#include "classifiers/ClassicForestGrower.h"
#include "classifiers/ForestRegistry.h"

namespace koML {

void registerClassicForest() { registerForestGrowerFamily<ClassicForestGrower>("ClassicForest"); }

} // namespace koML
