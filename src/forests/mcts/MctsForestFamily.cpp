/*
 * Adds the Monte-Carlo forest to the forest registry under the name "MctsForest".
 */
#include "forests/mcts/MctsForestFamily.h"

#include "classifiers/ForestRegistry.h"
#include "forests/mcts/MctsForest.h"

namespace koML {

void registerMctsForest() { registerWrappingGrowerFamily<MctsForest>("MctsForest"); }

} // namespace koML
