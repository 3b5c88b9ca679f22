#pragma once

#include "core/DataSet.h"
#include "core/Instances.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace koML {

// One row of a view: row index into the data set's columns, and its weight in the view.
struct tWeightedIndex {
    std::uint64_t row;
    float weight;
};

// The columns of one learning problem (owned by none of the views that point to it). A feature
// index anywhere in growers, trees and classifiers is a position in `inputs`.
struct tInputOutputFeatures {
    std::vector<const Feature*> inputs;
    const Feature* output = nullptr;
};

// A classification view over label type T (bool, unsigned char, unsigned short, unsigned int,
// unsigned long long, matching the output column's type "bool", "u8" .. "u64"): a weighted row
// list over the columns of a tInputOutputFeatures, with the total weight and one weight sum per
// class. Sums are accumulated in double and read as float, so they stay exact far beyond 2^24 rows;
// the row list, total and class weights change only through the member functions, which keep them
// consistent. Used by one thread at a time; copies are made with clone().
template <class T>
class LabeledDataSet {
public:
    // An empty view over the problem: no rows, total 0, number of classes = the number of values
    // of the output column's nominal attribute (std::bad_variant_access for a numerical one).
    explicit LabeledDataSet(const tInputOutputFeatures* data);
    // An empty view with an explicit class count (for label columns made without metadata).
    LabeledDataSet(const tInputOutputFeatures* data, std::size_t classCount);
    LabeledDataSet(const LabeledDataSet&) = delete;
    LabeledDataSet& operator=(const LabeledDataSet&) = delete;
    ~LabeledDataSet();

    // Reads the row's label, adds the weight to its class weight and to the total, appends the row.
    void addRow(std::uint64_t row, float weight);
    void addRow(const tWeightedIndex& index) { addRow(index.row, index.weight); }
    // Appends every row of this view, in list order and with its weight, to `first` (mark 0) or
    // `second` (mark 1), with the totals and class weights that addRow row by row gives. `sides`
    // holds one mark per row, `secondCount` of them 1.
    void splitRows(const unsigned char* sides, std::size_t secondCount, LabeledDataSet& first,
                   LabeledDataSet& second) const;
    // A new view: same problem, a copy of the rows, total, class count and class weights.
    std::unique_ptr<LabeledDataSet> clone() const;
    // Moves the row list out and sets the total and every class weight to 0 (for refilling).
    std::vector<tWeightedIndex> takeRows();
    void reserve(std::size_t rowCount) { rowList.reserve(rowCount); }

    // The label of a data-set row (its class code), read from the output column's storage.
    T label(std::uint64_t row) const { return (*labelColumn)[row]; }

    const tInputOutputFeatures* data;
    const std::vector<tWeightedIndex>& rows() const { return rowList; }
    std::size_t size() const { return rowList.size(); }
    float total() const { return static_cast<float>(totalSum); }
    std::size_t classCount() const { return classes; }
    // One float per class (classCount() entries).
    const float* classWeights() const { return weights.get(); }
    float classWeight(std::size_t c) const { return weights[c]; }
    // True when every sum of the view's row weights is exact in single precision whatever the order
    // of the additions: each weight is a whole number >= 0 and the total is at most 2^24, so every
    // partial sum is an integer that a float holds. A search may then add rows in any order and
    // still get the sums that adding them in list order gives.
    bool exactSums() const { return wholeWeights && totalSum <= 16777216.0; }

private:
    // Adds the labels and weights of the rows from position `from` on to the sums: in list order, or
    // in any order when `anyOrder` says that the sums come out the same (whole weights).
    void addSums(std::size_t from, bool anyOrder);
    static constexpr std::size_t sumLanes = 4;
    static constexpr std::size_t maxLaneClasses = 8;

    const std::vector<T>* labelColumn;
    std::vector<tWeightedIndex> rowList;
    double totalSum = 0.0;
    bool wholeWeights = true; // every weight of the row list is a whole number >= 0
    std::size_t classes;
    std::unique_ptr<float[]> weights;
    std::unique_ptr<double[]> sums;
};

// Deals positions `from` .. `end` - 1 to Lanes running sums in whole groups, in order: add(i, k) with
// k = i mod Lanes counted from `from`. Returns the first position left out (fewer than Lanes remain),
// for the caller to add to one lane. Sums of a view with exactSums() come out the same however the
// rows are dealt, and a sum that waits only on every Lanes-th row's addition is not held up by the
// rows between.
template <std::size_t Lanes, class F>
std::size_t dealToLanes(std::size_t from, std::size_t end, F&& add) {
    std::size_t i = from;
    for (; i + Lanes <= end; i += Lanes)
        for (std::size_t k = 0; k < Lanes; ++k) add(i + k, k);
    return i;
}

// The rarest class of a view: the first class of the smallest share w_c / W (single precision), with
// that share, which is NaN when any share is (W = 0). Nothing for a view without classes. The
// samplers that weigh classes against each other leave a view alone when the share is not above 0.
struct tRarestClass {
    std::size_t label;
    float share;
};

template <class T>
std::optional<tRarestClass> rarestClass(const LabeledDataSet<T>& view) {
    if (view.classCount() == 0) return std::nullopt;
    const float total = view.total();
    tRarestClass rarest{0, view.classWeight(0) / total};
    for (std::size_t c = 1; c < view.classCount() && !std::isnan(rarest.share); ++c) {
        const float share = view.classWeight(c) / total;
        if (share < rarest.share || std::isnan(share)) rarest = {c, share};
    }
    return rarest;
}

// Refills the view with a random part of its rows: one uniform draw u in [0, 1) per row, the row
// kept (in order, with its weight) when u < *rate. Returns the same view object.
template <class T>
std::unique_ptr<LabeledDataSet<T>> randomSubsample(const float* rate, std::unique_ptr<LabeledDataSet<T>>&& view);

// Refills the view so that classes weigh more evenly: with m the smallest class share, a row of
// class c is kept when a uniform draw is below (m / w_c) * (total * rate). A view without classes,
// or whose smallest share is 0 or NaN, is returned unchanged without a draw.
template <class T>
std::unique_ptr<LabeledDataSet<T>> classBalancedSubsample(const float* rate,
                                                          std::unique_ptr<LabeledDataSet<T>>&& view);

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE(LabeledDataSet)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(randomSubsample)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(classBalancedSubsample)

} // namespace koML
