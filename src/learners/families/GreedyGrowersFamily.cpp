/*
 * Registers two tree growers by name: GreedyNarrow1D through the family helper, and BinGN1D
 * through a hand-written factory that builds it only for bool labels.
 */
#include "learners/families/GreedyGrowersFamily.h"

#include "core/Terminal.h"
#include "growers/greedy/BinGN1D.h"
#include "growers/greedy/GreedyNarrow1D.h"
#include "learners/GrowerRegistry.h"

#include <type_traits>

namespace koML {

namespace {
template <class T>
std::unique_ptr<PartitionTreeGrower<T>> makeBinGN1D(const tTreeSettings& settings) {
    // Because of if constexpr, BinGN1D is only instantiated for bool. Any other label type
    // compiles to an exit that is reached only when that factory is called.
    if constexpr (std::is_same_v<T, bool>) {
        return std::make_unique<BinGN1D>(settings);
    } else {
        koTerminal::exitProgram("BinGN1D can only grow binary classifier.");
    }
}
} // namespace

void registerGreedyGrowers() {
    registerTreeGrowerFamily<GreedyNarrow1D>("GreedyNarrow1D");
    // Adds the "BinGN1D" name to every label type's table, so the name is known for all of them.
    forEachLabelType([]<class T>() { treeGrowerTable<T>().add("BinGN1D", &makeBinGN1D<T>); });
}

} // namespace koML
