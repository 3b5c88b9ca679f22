/*
 * Registers DistTreeGrower with the tree grower registry under "DistTreeGrower".
 */
#include "growers/distribution/DistributionFamily.h"

#include "growers/common/TreeGrowerRegistry.h"
#include "growers/distribution/DistTreeGrower.h"

namespace koML {

void registerDistributionGrowers() { registerTreeGrowerFamily<DistTreeGrower>("DistTreeGrower"); }

} // namespace koML
