/*
 * Grows the particle-swarm forest. Numerical input bounds are checked first, then growSampledTrees
 * grows each tree on its own subsample through the shared PsoTreeGrower. Each tree is given weight
 * 1, and all are wrapped, with a feature table of the full data, in a HighForestClassifier.
 */
#include "forests/swarm/PsoForest.h"

#include "classifiers/ForestFrameImpl.h"
#include "core/FeatureTable.h"
#include "core/Terminal.h"
#include "forests/swarm/HighForestClassifier.h"
#include "core/Instances.h"

#include <utility>
#include <vector>

namespace koML {

namespace {

// The search box of a node reads the metadata bounds of every numerical input feature; one without
// bounds of its own type ends the program here, before any tree is grown.
void requireNumericalBounds(const tInputOutputFeatures& features) {
    for (const Feature* input : features.inputs) {
        const Attribute& attribute = input->attributeData();
        // Only numerical features that have a data type are checked.
        if (attribute.isNominal() || attribute.dataType == dataTypeVoid) continue;
        const tBounds& bounds = attribute.bounds();
        // A bound counts only when its variant holds the alternative whose index equals the
        // attribute's data type; an unset or differently typed min or max fails.
        if (bounds.min.index() != attribute.dataType || bounds.max.index() != attribute.dataType)
            koTerminal::exitProgram("PsoForest needs the bounds of every numerical input feature; the metadata gives "
                                    "none for: " +
                                    koTerminal::escapeControl(input->name));
    }
}

} // namespace

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> PsoForest<T, N, V>::getClassifier(const LabeledDataSet<T>& data) {
    // Checking before growth stops the program at once, rather than partway through the forest.
    requireNumericalBounds(*data.data);
    auto growOne = [this](std::unique_ptr<LabeledDataSet<T>>&& sample) {
        // growFrom consumes the sample view, so each tree owns its rows only while it grows.
        return tWeightedBoxTree{treeGrower.growFrom(std::move(sample)), 1.0f};
    };
    std::vector<tWeightedBoxTree> trees = growSampledTrees<N, V>(data, settings.numberOfTrees,
                                                                 settings.samplingProportion, &subsampleBelowOne<T>,
                                                                 growOne);
    // The classifier's feature table is built from the full training data, and it routes every
    // instance through the trees.
    return std::make_unique<HighForestClassifier<T>>(makeFeatureTable(*data.data), std::move(trees));
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(PsoForest)

} // namespace koML
