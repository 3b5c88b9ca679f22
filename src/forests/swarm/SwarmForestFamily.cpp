#include "forests/swarm/SwarmForestFamily.h"

#include "classifiers/ForestRegistry.h"
#include "forests/swarm/PsoForest.h"

namespace koML {

// Its box trees have no model-folder form.
void registerSwarmForests() { registerTreelessGrowerFamily<PsoForest>("PsoForest", {.savable = false}); }

} // namespace koML
