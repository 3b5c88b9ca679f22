/*
 * Registers ClassicForestGrower as a forest grower family under the name "ClassicForest".
 */
#include "learners/families/ClassicForestFamily.h"

#include "classifiers/ClassicForestGrower.h"
#include "learners/GrowerRegistry.h"

namespace koML {

void registerClassicForest() { registerForestGrowerFamily<ClassicForestGrower>("ClassicForest"); }

} // namespace koML
