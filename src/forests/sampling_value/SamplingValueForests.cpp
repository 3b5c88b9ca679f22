/*
 * Builds the simple value forest. It grows the configured number of trees, each on a subsample of
 * its copy of the view taken by subsampleBelowOne at the sampling proportion. It reduces each tree
 * to a value tree of weight 1 at once and wraps the trees, a feature table of the data and the
 * output's value count in a ValueForestClassifier.
 */
#include "forests/sampling_value/SamplingValueForests.h"

#include "classifiers/ForestFrameImpl.h"
#include "classifiers/ValueForestClassifier.h"
#include "core/Instances.h"

namespace koML {

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> SimpleValueForest<T, N, V>::getClassifier(const LabeledDataSet<T>& data) {
    requireTrees(this->settings.numberOfTrees);
    const tForestGrowth<T> growth{&data, this->treeGrower.get(), this->settings.numberOfTrees,
                                  this->settings.samplingProportion, &subsampleBelowOne<T>};
    // growForestRecords takes the forest's N and V; the lambda turns each grown partition tree
    // into its record, so no partition tree is kept past its reduction.
    std::vector<tWeightedValueTree<T>> trees = growForestRecords<N, V>(growth, [](const tPartitionNode<T>& partition) {
        return tWeightedValueTree<T>{reduceToValueTree<T>(partition), 1.0f};
    });
    // The output attribute's number of values, whether or not every class has rows.
    const std::uint64_t dimension = data.data->output->attributeData().valueCount();
    std::unique_ptr<tFeatureTable> features = makeFeatureTable(*data.data);
    return std::make_unique<ValueForestClassifier<T>>(std::move(features), std::move(trees), dimension);
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(SimpleValueForest)

} // namespace koML
