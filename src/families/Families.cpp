#include "families/Families.h"

#include "learners/families/ClassicForestFamily.h"
#include "learners/families/GreedyGrowersFamily.h"
#include "learners/families/SimpleForestFamily.h"

namespace koML {

void registerFamilies() {
    // One line per family's registration function.
    registerGreedyGrowers();
    registerClassicForest();
    registerSimpleForest();
}

} // namespace koML
