/*
 * Each thread gets its own scratch on its first call and reuses it afterwards.
 */
#include "growers/common/SplitScratch.h"

namespace koML {

tSplitScratch& threadSplitScratch() {
    static thread_local tSplitScratch scratch;
    return scratch;
}

} // namespace koML
