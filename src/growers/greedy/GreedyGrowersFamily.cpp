/*
 * Registers the greedy tree types. GreedyNarrow1D is registered as a family over the label types,
 * and BinGN1D through a maker that builds it for bool only.
 */
#include "growers/greedy/GreedyGrowersFamily.h"

#include "core/Terminal.h"
#include "growers/common/TreeGrowerRegistry.h"
#include "growers/greedy/BinGN1D.h"
#include "growers/greedy/GreedyNarrow1D.h"

#include <type_traits>

namespace koML {

namespace {
// BinGN1D grows two-class trees only.
template <class T>
struct BinGN1DMaker {
    static std::unique_ptr<PartitionTreeGrower<T>> make(const tTreeSettings& settings) {
        // if constexpr keeps the bool-only BinGN1D from being instantiated for any other label
        // type.
        if constexpr (std::is_same_v<T, bool>) {
            return std::make_unique<BinGN1D>(settings);
        } else {
            koTerminal::exitProgram("BinGN1D can only grow binary classifier.");
        }
    }
};
} // namespace

void registerGreedyGrowers() {
    registerTreeGrowerFamily<GreedyNarrow1D>("GreedyNarrow1D");
    registerTreeGrowerMaker<BinGN1DMaker>("BinGN1D");
}

} // namespace koML
