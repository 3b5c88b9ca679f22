/*
 * Adds the GreedyNarrowH1D grower family to the tree grower registry under that name.
 */
#include "growers/histogram/HistogramFamily.h"

#include "growers/common/TreeGrowerRegistry.h"
#include "growers/histogram/GreedyNarrowH1D.h"

namespace koML {

void registerHistogramGrowers() { registerTreeGrowerFamily<GreedyNarrowH1D>("GreedyNarrowH1D"); }

} // namespace koML
