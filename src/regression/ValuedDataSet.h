#pragma once

#include "core/DataSet.h"
#include "core/LabeledDataSet.h"
#include "core/Instances.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace koML {

// A regression view: weighted rows over the columns of one learning problem, with the weighted
// statistics of the target kept up to date row by row. R is the target type (float for an "f32"
// output column, double for "f64"). Every target is rounded to float before it enters the
// statistics; W and the mean are single precision, while m2 is summed in double: the squared
// deviations of targets far inside the float range add up beyond it (six targets of +-1e19 give
// 6e38), and so do those of many modest ones.
//
// Targets of magnitude at most largestRegressionTarget keep every figure derived from a view
// finite in single precision: the sample variance is at most 2 * 1e38, and so are split scores
// and their differences. learn refuses any other target as it reads the data
// (regressionTargetRefusal).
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
    // The sample variance m2 / (W - 1), taken in double and rounded to float (the grower's node
    // impurity).
    float sampleVariance() const { return static_cast<float>(m2 / (static_cast<double>(totalWeight) - 1.0)); }
    // The sample standard deviation, the square root of the sample variance taken in double and
    // rounded to float (a leaf's confidence score). Rows of equal targets under weights such as
    // 1.5 can leave m2 a rounding below 0, which counts as 0: a deviation is never NaN.
    float sampleDeviation() const {
        return static_cast<float>(std::sqrt(std::max(0.0, m2) / (static_cast<double>(totalWeight) - 1.0)));
    }

    const tInputOutputFeatures* features;
    std::vector<tWeightedIndex> rows;
    float totalWeight = 0.0f;
    float mean = 0.0f;
    double m2 = 0.0;

private:
    const std::vector<R>* targets;
};

// The largest target magnitude that learn accepts, for "f32" and "f64" outputs alike (see above).
inline constexpr double largestRegressionTarget = 1e19;

// The check learn makes of every cell of a regression output column as it reads the data: the rule
// that a value which cannot be a target (NaN, an infinity, a magnitude beyond
// largestRegressionTarget) breaks, or nullptr. Values of other types than float and double are
// left to the output type's own check.
const char* regressionTargetRefusal(const DataValue& value);

TOVAN_EXTERN_CLASS_EACH_TARGET_TYPE(ValuedDataSet)

} // namespace koML
