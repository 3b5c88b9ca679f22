/*
 * Registers the EaForest grower family with the forest registry under the name "EaForest".
 */
#include "forests/evolutionary/EvolutionaryForestFamily.h"

#include "classifiers/ForestRegistry.h"
#include "forests/evolutionary/EaForest.h"

namespace koML {

void registerEvolutionaryForests() { registerForestGrowerFamily<EaForest>("EaForest"); }

} // namespace koML
