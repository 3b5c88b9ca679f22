#include "families/Families.h"

#include "classifiers/ClassicForestFamily.h"
#include "classifiers/SimpleForestFamily.h"
#include "forests/calibrated_cascade/CalibratedCascadeFamily.h"
#include "forests/cleaning_boosting/CleaningBoostingFamily.h"
#include "forests/evolutionary/EvolutionaryForestFamily.h"
#include "forests/mcts/MctsForestFamily.h"
#include "forests/sampling_value/SamplingValueFamily.h"
#include "forests/swarm/SwarmForestFamily.h"
#include "growers/distribution/DistributionFamily.h"
#include "growers/greedy/GreedyGrowersFamily.h"
#include "growers/histogram/HistogramFamily.h"
#include "growers/simple_random/SimpleRandomFamily.h"
#include "regression/RegressionFamilies.h"
#include "store/classification/ForestModelJson.h"
#include "store/classification/ReductionModelJson.h"
#include "store/classification/ValueForestModelJson.h"

namespace koML {

void registerFamilies() {
    // One line per family's registration function.
    registerGreedyGrowers();
    registerSimpleRandomGrowers();
    registerHistogramGrowers();
    registerDistributionGrowers();
    registerClassicForest();
    registerSimpleForest();
    registerMctsForest();
    registerSamplingValueForests();
    registerSwarmForests();
    registerCalibratedCascadeForests();
    registerCleaningBoostingForests();
    registerEvolutionaryForests();
    registerRegressionFamilies();
    registerForestModelKind();
    registerReductionModelKinds();
    registerValueForestModelKind();
}

} // namespace koML
