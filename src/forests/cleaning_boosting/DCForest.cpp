#include "forests/cleaning_boosting/DCForest.h"

#include "classifiers/ForestFrame.h"
#include "classifiers/RowPass.h"
#include "core/FeatureTable.h"
#include "core/Instances.h"
#include "core/Random.h"

#include <algorithm>
#include <iostream>

namespace koML {

namespace {

constexpr std::uint64_t foldCount = 10;
constexpr std::uint64_t treesPerFold = 10;
// A row is kept when its count (1 + the right votes of the nine fold forests that did not see it)
// is above 8, so with at least 8 right votes.
constexpr float keptAbove = 8.0f;

} // namespace

template <class T>
void writeSizeReport(std::ostream& out, const char* title, const LabeledDataSet<T>& view) {
    out << title << static_cast<double>(view.total()) << std::endl;
    out << "dataSet.size() = " << view.size() << " -- ";
    for (std::size_t c = 0; c < view.classCount(); ++c) out << static_cast<double>(view.classWeight(c)) << ", ";
    out << "\n";
}

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> DCForest<T, N, V>::getClassifier(const LabeledDataSet<T>& data) {
    const float samplingProportion = this->settings.samplingProportion;
    const auto growthOn = [&](const LabeledDataSet<T>& view, std::uint64_t trees) {
        return tForestGrowth<T>{&view, this->treeGrower.get(), trees, samplingProportion, &subsampleBelowOne<T>};
    };
    writeSizeReport(std::cout, "Org size: ", data);

    // The working rows in a random order; the totals stay those of the data.
    std::vector<tWeightedIndex> rows = data.rows();
    initThreadRandom();
    std::shuffle(rows.begin(), rows.end(), randomEngine());
    std::vector<float> counts(rows.size(), 1.0f);
    const std::unique_ptr<tFeatureTable> features = makeFeatureTable(*data.data);

    for (const tBatch& fold : splitIntoBatches(rows.size(), foldCount)) {
        const std::uint64_t begin = fold.first, end = fold.first + fold.second;
        LabeledDataSet<T> training(data.data, data.classCount());
        training.reserve(fold.second);
        for (std::uint64_t p = begin; p < end; ++p) training.addRow(rows[p]);
        const std::vector<tWeightedClassificationTree> foldTrees =
            growForestTrees<T, N, false>(growthOn(training, treesPerFold));
        const tLentTrees forest{*features, foldTrees};
        for (std::uint64_t p = 0; p < rows.size(); ++p) {
            if (p >= begin && p < end) continue;
            if (forestLabel<T>(forest, *data.data, rows[p].row) == data.label(rows[p].row)) counts[p] += 1.0f;
        }
    }

    LabeledDataSet<T> kept(data.data, data.classCount());
    for (std::size_t p = 0; p < rows.size(); ++p)
        if (counts[p] > keptAbove) kept.addRow(rows[p]);
    writeSizeReport(std::cout, "Final size: ", kept);
    // A forest of no rows would label everything class 0 with a NaN confidence.
    if (kept.size() == 0) std::cout << "No row was kept: the forest is grown on all rows." << std::endl;
    const LabeledDataSet<T>& grownOn = kept.size() == 0 ? data : kept;
    return growForestClassifier<T, N, false>(growthOn(grownOn, this->settings.numberOfTrees));
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(DCForest)
TOVAN_INSTANTIATE_FUNCTION_EACH_LABEL_TYPE(writeSizeReport)

} // namespace koML
