#pragma once

#include "classifiers/ClassifierGrower.h"
#include "core/Instances.h"

#include <ostream>

namespace koML {

// The data-cleaning forest: the training rows are shuffled and cut into ten folds; a forest of ten
// trees grown on each fold alone votes on every row outside it, and a row is kept when at least 8
// of its 9 votes give its label. The forest returned (`numberOfTrees` trees of weight 1, in a task
// arena of concurrency N) is grown on the kept rows, or on all rows when none is kept. Trees are
// grown on a uniform subsample when the sampling proportion is below 1, else on all rows of their
// view. Writes a report block on the training rows ("Org size: ") and on the kept ones ("Final
// size: "), in standard output's current number format. V changes nothing. The out-of-bag
// proportion is not used.
template <class T, unsigned N, bool V>
class DCForest : public ClassificationForestGrower<T> {
public:
    DCForest(tForestSettings settings, std::unique_ptr<PartitionTreeGrower<T>>&& treeGrower)
        : ClassificationForestGrower<T>(settings, std::move(treeGrower)) {}

    std::unique_ptr<Classifier<T>> getClassifier(const LabeledDataSet<T>& data) override;
};

// The report block of a view: `title`, the total weight, a line end (flushed), then
// "dataSet.size() = " the number of rows " -- " and every class weight followed by ", ", and "\n".
// Weights are written as doubles in the stream's current format.
template <class T>
void writeSizeReport(std::ostream& out, const char* title, const LabeledDataSet<T>& view);

TOVAN_EXTERN_CLASS_EACH_LABEL_TYPE_AND_RUN_MODE(DCForest)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(writeSizeReport)

} // namespace koML
