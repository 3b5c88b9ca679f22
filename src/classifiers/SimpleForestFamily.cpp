/*
 * Adds SimpleForest to the forest registry under its type name.
 */
#include "classifiers/SimpleForestFamily.h"

#include "classifiers/SimpleForest.h"
#include "classifiers/ForestRegistry.h"

namespace koML {

void registerSimpleForest() { registerForestGrowerFamily<SimpleForest>("SimpleForest"); }

} // namespace koML
