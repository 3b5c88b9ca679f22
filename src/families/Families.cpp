#include "families/Families.h"

#include "classifiers/ClassicForestFamily.h"
#include "classifiers/SimpleForestFamily.h"
#include "growers/greedy/GreedyGrowersFamily.h"
#include "regression/RegressionFamilies.h"

namespace koML {

void registerFamilies() {
    // One line per family's registration function.
    registerGreedyGrowers();
    registerClassicForest();
    registerSimpleForest();
    registerRegressionFamilies();
}

} // namespace koML
