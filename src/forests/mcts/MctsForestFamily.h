#pragma once

namespace koML {

// Registers the forest type "MctsForest", which wraps the tree grower that the tree type names.
void registerMctsForest();

} // namespace koML
