#pragma once

#include "core/DataSet.h"
#include "core/LabeledDataSet.h"
#include "core/Instances.h"

#include <cstdint>
#include <vector>

namespace koML {

// A regression view: weighted rows over the columns of one learning problem, with the weighted
// statistics of the target kept up to date row by row. R is the target type (float for an "f32"
// output column, double for "f64"). The statistics are single precision for both: every target
// is rounded to float before it enters them.
//
// Invariant: totalWeight, mean and m2 are what addRow produces when `rows` are added in list order
// to an empty view. Code that changes `rows` does so through addRow (takeRows() first to reuse a
// view). A view is a value: copying copies the pointer, the rows and the statistics.
template <class R>
class ValuedDataSet {
public:
    // An empty view over the problem (no rows, all statistics 0). The output column must hold
    // values of type R (std::bad_variant_access otherwise).
    explicit ValuedDataSet(const tInputOutputFeatures* features);

    // Appends the row and updates W, the weighted mean and the weighted sum of squared deviations
    // (weighted incremental update, in float). A row of weight 0 added to a view of weight 0 leaves
    // the mean and m2 unchanged instead of dividing by 0.
    void addRow(std::uint64_t row, float weight);
    void addRow(const tWeightedIndex& index) { addRow(index.row, index.weight); }

    // Moves the row list out and sets W, mean and m2 to 0 (for refilling the same view).
    std::vector<tWeightedIndex> takeRows();

    // The target of a data-set row, as stored in the output column.
    R target(std::uint64_t row) const { return (*targets)[row]; }
    // The sample variance m2 / (W - 1) in float (the grower's node impurity).
    float sampleVariance() const { return m2 / (totalWeight - 1.0f); }

    const tInputOutputFeatures* features;
    std::vector<tWeightedIndex> rows;
    float totalWeight = 0.0f;
    float mean = 0.0f;
    float m2 = 0.0f;

private:
    const std::vector<R>* targets;
};

TOVAN_EXTERN_CLASS_EACH_TARGET_TYPE(ValuedDataSet)

} // namespace koML
