#include "forests/swarm/SwarmForestFamily.h"

#include "classifiers/ForestRegistry.h"
#include "forests/swarm/PsoForest.h"

namespace koML {

void registerSwarmForests() { registerTreelessGrowerFamily<PsoForest>("PsoForest"); }

} // namespace koML
