/*
 * Grows the calibrated forest: getClassifier checks the out-of-bag share, then Basics::Repeat
 * calls growCalibratedTree numberOfTrees times, all calls sharing one memory watch, and the trees
 * go with a feature table of the data's problem to makeForestClassifier. Each tree call splits the
 * rows by random draws, grows and converts a tree on the growing part, then refills its leaves
 * from the calibration part.
 */
#include "forests/calibrated_cascade/CalibratedFG.h"

#include "classifiers/ForestClassifier.h"
#include "classifiers/ForestFrame.h"
#include "core/FeatureTable.h"
#include "core/ForestMemory.h"
#include "core/Parallel.h"
#include "core/Random.h"
#include "core/Terminal.h"
#include "forests/calibrated_cascade/LeafCalibration.h"
#include "core/Instances.h"
#include "core/Numbers.h"

namespace koML {

template <class T, unsigned N, bool V>
std::unique_ptr<Classifier<T>> CalibratedFG<T, N, V>::getClassifier(const LabeledDataSet<T>& data) {
    // With no calibration rows every leaf would stay empty: every prediction label 0 with a NaN
    // confidence. The learner settings refuse such a share before any work; this guards other callers.
    if (!(this->settings.oobProportion > 0.0f))
        koTerminal::exitProgram("learner-settings/grower-settings/forest-settings: member \"oob-proportion\" is " +
                                figureText(this->settings.oobProportion) + ": \"CalibratedFG\" calibrates each "
                                "tree's leaves on that share of the training rows, so it must be above 0.");
    requireTrees(this->settings.numberOfTrees);
    const float samplingProportion = this->settings.samplingProportion;
    tForestMemoryWatch memory;
    auto growTree = Basics::makeLambda([&](const LabeledDataSet<T>& view) {
        tWeightedClassificationTree tree = growCalibratedTree(view, samplingProportion);
        memory.treeGrown();
        return tree;
    });
    Basics::Repeat<N, decltype(growTree)&> repeat(growTree, this->settings.numberOfTrees);
    std::vector<tWeightedClassificationTree> trees = memory.guard([&] { return repeat.exec(data); });
    return makeForestClassifier<T>(makeFeatureTable(*data.data), std::move(trees));
}

template <class T, unsigned N, bool V>
tWeightedClassificationTree CalibratedFG<T, N, V>::growCalibratedTree(const LabeledDataSet<T>& data,
                                                                      float samplingProportion) const {
    // Every row takes one draw, rows of weight 0 included, and keeps its order in its part.
    auto growing = std::make_unique<LabeledDataSet<T>>(data.data, data.classCount());
    LabeledDataSet<T> calibration(data.data, data.classCount());
    growing->reserve(data.size());
    const float oobProportion = this->settings.oobProportion;
    // One uniform draw per row: with a share of 0.3, a draw of 0.2 sends the row to calibration
    // and a draw of 0.7 sends it to growing.
    for (const tWeightedIndex& row : data.rows()) (randomFloat() < oobProportion ? calibration : *growing).addRow(row);

    // Gets the address of this call's own by-value copy of the proportion, so nothing done to it
    // reaches the other trees.
    std::unique_ptr<tPartitionNode<T>> partition =
        this->treeGrower->growFrom(classBalancedSubsample<T>(&samplingProportion, std::move(growing)));
    std::unique_ptr<tClassificationNode> root = toClassificationTree<T>(*partition);
    // The partition tree is freed before the calibration pass, once the classification tree has
    // been built from it.
    partition.reset();

    // Drops whatever class weights the conversion left in the leaves, so only calibration rows
    // weigh in them.
    clearLeafAggregates(*root);
    const std::unique_ptr<tFeatureTable> features = makeFeatureTable(*data.data);
    tInstance instance;
    for (const tWeightedIndex& row : calibration.rows()) {
        readInstance(data.data->inputs, row.row, instance);
        // A label at or beyond a leaf's class count makes this call throw std::out_of_range.
        addToLeafAggregate(*features, *root, instance, static_cast<std::size_t>(calibration.label(row.row)),
                           row.weight);
    }
    return tWeightedClassificationTree{std::move(root), 1.0f};
}

TOVAN_INSTANTIATE_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(CalibratedFG)

} // namespace koML
