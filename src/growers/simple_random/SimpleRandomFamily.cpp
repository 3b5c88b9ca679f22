/*
 * Adds this directory's two tree growers to the tree grower tables under their names, for every
 * label type.
 */
#include "growers/simple_random/SimpleRandomFamily.h"

#include "growers/common/TreeGrowerRegistry.h"
#include "growers/simple_random/RdGreedy1D.h"
#include "growers/simple_random/SimpleTreeGrower.h"

namespace koML {

void registerSimpleRandomGrowers() {
    registerTreeGrowerFamily<SimpleTreeGrower>("SimpleTreeGrower");
    registerTreeGrowerFamily<RdGreedy1D>("RdGreedy1D");
}

} // namespace koML
