/*
 * Scores rows with trees lent from a forest that is still growing. sumWeightedLeaves adds up an
 * instance's weighted leaf votes. forestLabel reads a row into per-thread buffers and takes the
 * top class of that vote. misclassifiedWeight turns the label into a row value, and
 * misclassifiedWeights runs it over every row of a view in a task arena.
 */
#include "classifiers/RowPass.h"

#include "core/Parallel.h"

#include <algorithm>
#include <array>

namespace koML {

void sumWeightedLeaves(const tFeatureTable& features, const tInstance& instance,
                       std::span<const tWeightedClassificationTree> trees, tClassWeights& sums) {
    // With no trees, no leaf resets the length, so the reused buffer is emptied here; otherwise
    // the first tree's leaf sets it.
    if (trees.empty()) sums.resize(0);
    // Trees are walked 16 at a time: 40 trees give groups of 16, 16 and 8, the last count being
    // min(16, 40 - 32).
    constexpr std::size_t group = 16;
    std::array<const tClassificationNode*, group> nodes;
    for (std::size_t start = 0; start < trees.size(); start += group) {
        const std::size_t count = std::min(group, trees.size() - start);
        for (std::size_t i = 0; i < count; ++i) nodes[i] = trees[start + i].root.get();
        // After this walk each nodes[i] must point at a leaf, since the loop below reads
        // alternative 2 of it in place.
        reachLeaves(features, instance, std::span(nodes.data(), count));
        for (std::size_t i = 0; i < count; ++i)
            addWeightedLeaf(sums, std::get<2>(*nodes[i]), trees[start + i].weight, start + i == 0);
    }
}

template <class T>
T forestLabel(const tLentTrees& forest, const tInputOutputFeatures& problem, std::uint64_t row) {
    thread_local tInstance instance;
    thread_local tClassWeights sums;
    readInstance(problem.inputs, row, instance);
    sumWeightedLeaves(forest.features, instance, forest.trees, sums);
    return labelOfClass<T>(firstMaximumClass(std::span<const float>(std::begin(sums), sums.size())));
}

template <class T>
float misclassifiedWeight(const tLentTrees& forest, const LabeledDataSet<T>& view, tWeightedIndex item) {
    return forestLabel<T>(forest, *view.data, item.row) == view.label(item.row) ? 0.0f : item.weight;
}

template <class T, unsigned N>
std::vector<float> misclassifiedWeights(const tLentTrees& forest, const LabeledDataSet<T>& view) {
    auto perRow = Basics::makeLambda([&](tWeightedIndex item) { return misclassifiedWeight(forest, view, item); });
    return Basics::Batch<N, decltype(perRow)&>(perRow).exec(view.rows());
}

#define TOVAN_ROW_PASS_INSTANCE(T)                                                                       \
    template T forestLabel<T>(const tLentTrees&, const tInputOutputFeatures&, std::uint64_t);          \
    template float misclassifiedWeight<T>(const tLentTrees&, const LabeledDataSet<T>&, tWeightedIndex);  \
    template std::vector<float> misclassifiedWeights<T, 1u>(const tLentTrees&, const LabeledDataSet<T>&); \
    template std::vector<float> misclassifiedWeights<T, 16u>(const tLentTrees&, const LabeledDataSet<T>&);
TOVAN_EACH_LABEL_TYPE(TOVAN_ROW_PASS_INSTANCE)

} // namespace koML
