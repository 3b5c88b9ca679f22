/*
 * Keeps a weighted row list over one problem's label column, together with a double-precision
 * weight sum per class and overall, and moves rows between such views. addRow appends a single
 * row. splitRows copies a parent's rows into two child views and then rebuilds the children's sums
 * with addSums. addSums may spread the additions over parallel lanes when the exactSums flags of
 * both parent and child show that the order of additions cannot change the result. The two
 * samplers empty a view with takeRows and refill it through addRow, so the sums are always rebuilt
 * from the rows that remain.
 */
#include "core/LabeledDataSet.h"

#include "core/Random.h"
#include "core/Terminal.h"
#include "core/Instances.h"

#include <cmath>
#include <string>

namespace koML {

namespace {

// The class count comes from the number of values of the output column's attribute, read through
// asAttribute.
std::size_t outputClassCount(const tInputOutputFeatures* data) {
    return asAttribute(*data->output->attribute).valueCount();
}

// Never returns: exitProgram ends the run with the offending label and the class count.
[[noreturn]] void labelOutOfRange(unsigned long long label, std::size_t classes) {
    koTerminal::exitProgram("Label " + std::to_string(label) + " is not below the number of classes (" +
                            std::to_string(classes) + ").");
}

} // namespace

// Delegates to the two-argument constructor, so both constructors set the fields the same way.
template <class T>
LabeledDataSet<T>::LabeledDataSet(const tInputOutputFeatures* data) : LabeledDataSet(data, outputClassCount(data)) {}

// The two arrays are value-initialised with (), so every class weight and sum starts at 0.
template <class T>
LabeledDataSet<T>::LabeledDataSet(const tInputOutputFeatures* data, std::size_t classCount)
    : data(data),
      labelColumn(&data->output->data.template values<T>()),
      classes(classCount),
      weights(new float[classCount]()),
      sums(new double[classCount]()) {}

template <class T>
LabeledDataSet<T>::~LabeledDataSet() = default;

template <class T>
void LabeledDataSet<T>::addRow(std::uint64_t row, float weight) {
    // The label is the class code and must be below classes, because it indexes both arrays
    // directly.
    const auto c = static_cast<std::size_t>(label(row));
    if (c >= classes) labelOutOfRange(c, classes);
    sums[c] += weight;
    // The float weight is re-read from the double sum rather than summed in float, so rounding
    // cannot build up. For example, adding 1.0 to a sum of 16777216 stays exact in double.
    weights[c] = static_cast<float>(sums[c]);
    totalSum += weight;
    // The flag clears for good once any weight is negative or fractional. For example, 3.0 keeps
    // it, while 0.5 or -1.0 clears it.
    wholeWeights = wholeWeights && weight >= 0.0f && weight == std::trunc(weight);
    rowList.push_back(tWeightedIndex{row, weight});
}

template <class T>
void LabeledDataSet<T>::splitRows(const unsigned char* sides, std::size_t secondCount, LabeledDataSet& first,
                                  LabeledDataSet& second) const {
    const std::size_t firstFrom = first.rowList.size();
    const std::size_t secondFrom = second.rowList.size();
    // Both destinations are resized before anything is written, so the raw pointers taken below
    // stay valid. This works only if secondCount equals the number of nonzero marks.
    first.rowList.resize(firstFrom + rowList.size() - secondCount);
    second.rowList.resize(secondFrom + secondCount);
    // The mark picks the destination rather than a branch: near the root the marks of consecutive
    // rows alternate unpredictably.
    tWeightedIndex* const firstRows = first.rowList.data() + firstFrom;
    tWeightedIndex* const secondRows = second.rowList.data() + secondFrom;
    std::size_t firstCount = 0;
    std::size_t secondPlaced = 0;
    for (std::size_t i = 0; i < rowList.size(); ++i) {
        const std::size_t mark = sides[i] != 0;
        // Each row is written to the current end of one side. mark is 0 or 1, so exactly one of
        // the two counters below moves forward.
        tWeightedIndex* const destination = mark ? secondRows + secondPlaced : firstRows + firstCount;
        *destination = rowList[i];
        secondPlaced += mark;
        firstCount += 1 - mark;
    }
    // Lane summing is allowed only when both the parent and the receiving child have exact sums,
    // which makes every order of addition give the same result.
    const bool exact = exactSums();
    // Only the rows appended at and after firstFrom are added, on top of the sums the child
    // already held.
    first.addSums(firstFrom, exact && first.exactSums());
    second.addSums(secondFrom, exact && second.exactSums());
    // A child's new rows are whole when this view's rows are (a child that got none keeps its flag).
    first.wholeWeights = first.wholeWeights && (wholeWeights || secondCount == rowList.size());
    second.wholeWeights = second.wholeWeights && (wholeWeights || secondCount == 0);
}

template <class T>
void LabeledDataSet<T>::addSums(std::size_t from, bool anyOrder) {
    auto add = [this](const tWeightedIndex& index, double* classSums, double& total) {
        const auto c = static_cast<std::size_t>(label(index.row));
        if (c >= classes) labelOutOfRange(c, classes);
        classSums[c] += index.weight;
        total += index.weight;
    };
    std::size_t i = from;
    // laneSums has a fixed width of maxLaneClasses, so a view with more classes always takes the
    // in-order loop.
    if (anyOrder && classes <= maxLaneClasses) {
        // Whole weights: every sum is an integer far below 2^53 in any order.
        double laneSums[sumLanes][maxLaneClasses] = {};
        double laneTotals[sumLanes] = {};
        // With from 0, ten rows and four lanes, rows 0 to 7 are dealt out and 8 is returned. The
        // loop below then adds rows 8 and 9 in order.
        i = dealToLanes<sumLanes>(from, rowList.size(),
                                  [&](std::size_t r, std::size_t k) { add(rowList[r], laneSums[k], laneTotals[k]); });
        for (std::size_t k = 0; k < sumLanes; ++k) {
            for (std::size_t c = 0; c < classes; ++c) sums[c] += laneSums[k][c];
            totalSum += laneTotals[k];
        }
    }
    for (; i < rowList.size(); ++i) add(rowList[i], sums.get(), totalSum);
    // The float weights are refreshed for every class, because any class sum may have changed.
    for (std::size_t c = 0; c < classes; ++c) weights[c] = static_cast<float>(sums[c]);
}

template <class T>
std::unique_ptr<LabeledDataSet<T>> LabeledDataSet<T>::clone() const {
    // The class count is passed explicitly, so the copy does not read the attribute again.
    auto copy = std::make_unique<LabeledDataSet<T>>(data, classes);
    copy->rowList = rowList;
    copy->totalSum = totalSum;
    copy->wholeWeights = wholeWeights;
    for (std::size_t c = 0; c < classes; ++c) {
        copy->weights[c] = weights[c];
        copy->sums[c] = sums[c];
    }
    return copy;
}

template <class T>
std::vector<tWeightedIndex> LabeledDataSet<T>::takeRows() {
    // Clearing after the move leaves the row list empty for certain, since a moved-from vector's
    // state is otherwise unspecified. The sums are reset to match the empty list.
    std::vector<tWeightedIndex> taken = std::move(rowList);
    rowList.clear();
    totalSum = 0.0;
    wholeWeights = true;
    for (std::size_t c = 0; c < classes; ++c) {
        weights[c] = 0.0f;
        sums[c] = 0.0;
    }
    return taken;
}

template <class T>
std::unique_ptr<LabeledDataSet<T>> randomSubsample(const float* rate, std::unique_ptr<LabeledDataSet<T>>&& view) {
    std::unique_ptr<LabeledDataSet<T>> result = std::move(view);
    // The rows are taken out first, so every addRow below starts from zero sums.
    const std::vector<tWeightedIndex> taken = result->takeRows();
    result->reserve(taken.size());
    for (const tWeightedIndex& index : taken)
        if (randomFloat() < *rate) result->addRow(index);
    return result;
}

template <class T>
std::unique_ptr<LabeledDataSet<T>> classBalancedSubsample(const float* rate,
                                                          std::unique_ptr<LabeledDataSet<T>>&& view) {
    std::unique_ptr<LabeledDataSet<T>> result = std::move(view);
    const std::optional<tRarestClass> rarest = rarestClass(*result);
    // !(share > 0) is true for both 0 and NaN, so such a view comes back untouched.
    if (!rarest || !(rarest->share > 0.0f)) return result;
    const std::size_t classes = result->classCount();
    const float total = result->total();
    const float smallest = rarest->share;
    std::vector<float> thresholds(classes);
    // The factor is smallest share times total divided by the class weight, that is w_min / w_c,
    // times rate. For weights 10 and 40 with rate 0.5, the thresholds are 0.5 and 0.125, so each
    // class keeps about weight 5.
    for (std::size_t c = 0; c < classes; ++c) thresholds[c] = (smallest / result->classWeight(c)) * (total * *rate);
    const std::vector<tWeightedIndex> taken = result->takeRows();
    result->reserve(taken.size());
    for (const tWeightedIndex& index : taken)
        if (randomFloat() < thresholds[static_cast<std::size_t>(result->label(index.row))]) result->addRow(index);
    return result;
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE(LabeledDataSet)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(randomSubsample)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(classBalancedSubsample)

} // namespace koML
