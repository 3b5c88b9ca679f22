/*
 * Registers SimpleForest as a forest grower family under the name "SimpleForest".
 */
#include "learners/families/SimpleForestFamily.h"

#include "classifiers/SimpleForest.h"
#include "learners/GrowerRegistry.h"

namespace koML {

void registerSimpleForest() { registerForestGrowerFamily<SimpleForest>("SimpleForest"); }

} // namespace koML
