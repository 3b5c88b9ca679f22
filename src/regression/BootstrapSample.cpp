/*
 * Resamples a data set's rows with replacement in place, filling each kept slot with a uniformly
 * drawn old row; one instantiation per target type.
 */
#include "regression/BootstrapSample.h"

#include "core/Random.h"
#include "core/Instances.h"

#include <vector>

namespace koML {

template <class R>
std::unique_ptr<ValuedDataSet<R>> bootstrapSample(const float& proportion, std::unique_ptr<ValuedDataSet<R>> set) {
    const std::vector<tWeightedIndex> old = set->takeRows();
    const std::uint64_t n = old.size();
    // With no rows there is nothing to draw, and n - 1 below would wrap around.
    if (n == 0) return set;
    // Reserves n only when every slot is sure to be filled.
    set->rows.reserve(proportion >= 1.0f ? n : 0);
    for (std::uint64_t slot = 0; slot < n; ++slot) {
        if (!(randomFloat() < proportion)) continue;
        set->addRow(old[randomInt(0, n - 1)]); // every old row, the last included, can be drawn
    }
    return set;
}

TOVAN_INSTANTIATE_FUNCTION_EACH_TARGET_TYPE(bootstrapSample)

} // namespace koML
