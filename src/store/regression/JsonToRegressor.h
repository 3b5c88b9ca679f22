#pragma once

#include "regression/Regressor.h"
#include "store/common/ModelFolder.h"

#include <memory>

namespace koML {

// Rebuilds a regression forest from a model folder written by RegressorToJson. The summary's
// "template" names (none when it has no "template") are resolved in the metadata's feature map
// ("Unknown attribute: " + name), its "type" must be "ForestRegressor" ("JsonToRegressor, unknown
// regressor type: " + type), and the files of its "trees" entries are read in parallel
// (task-arena concurrency N, a progress bar when V) into trees in entry order; "mode",
// "output-type" and "size" are not read. An entry without "weight" gives the weight 0.
//
// The model is checked as it is read, and a damaged one ends the program with a message naming
// the file: member kinds, at least one tree, tree paths relative and inside the model folder, and
// tree files whose splits fit the model's features (see RegressionTreeJson.h). Read for prediction
// alone (compiledOnly), the forest holds its compiled form without the trees.
template <class R, unsigned N, bool V>
class JsonToRegressor {
public:
    std::unique_ptr<Regressor<R>> exec(tJsonToInput input) const;
};

extern template class JsonToRegressor<float, 16u, true>;
extern template class JsonToRegressor<double, 16u, true>;

} // namespace koML
