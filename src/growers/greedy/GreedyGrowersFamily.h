#pragma once

namespace koML {

// Adds the tree types "GreedyNarrow1D" (every label type) and "BinGN1D" (bool labels; the other
// label types end the program with "BinGN1D can only grow binary classifier.").
void registerGreedyGrowers();

} // namespace koML
