#include "families/Families.h"

#include "classifiers/ClassicForestFamily.h"
#include "classifiers/SimpleForestFamily.h"
#include "growers/greedy/GreedyGrowersFamily.h"
#include "regression/RegressionFamilies.h"
#include "store/classification/ForestModelJson.h"
#include "store/classification/ReductionModelJson.h"

namespace koML {

void registerFamilies() {
    // One line per family's registration function.
    registerGreedyGrowers();
    registerClassicForest();
    registerSimpleForest();
    registerRegressionFamilies();
    registerForestModelKind();
    registerReductionModelKinds();
}

} // namespace koML
