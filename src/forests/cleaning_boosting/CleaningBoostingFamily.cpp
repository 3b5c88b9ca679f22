/*
 * Registers the forest growers DCForest and AdaBoostForest under their own names, neither with
 * extra registration options.
 */
#include "forests/cleaning_boosting/CleaningBoostingFamily.h"

#include "classifiers/ForestRegistry.h"
#include "forests/cleaning_boosting/AdaBoostForest.h"
#include "forests/cleaning_boosting/DCForest.h"

namespace koML {

void registerCleaningBoostingForests() {
    registerForestGrowerFamily<DCForest>("DCForest");
    registerForestGrowerFamily<AdaBoostForest>("AdaBoostForest");
}

} // namespace koML
