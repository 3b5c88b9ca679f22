/*
 * Holds the shared check that refuses a forest of zero trees.
 */
#include "classifiers/ForestFrame.h"

#include "core/Terminal.h"

namespace koML {

void requireTrees(std::uint64_t numberOfTrees) {
    if (numberOfTrees == 0) koTerminal::exitProgram("A forest needs at least one tree: \"number-of-trees\" is 0.");
}

} // namespace koML
