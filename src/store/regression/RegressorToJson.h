#pragma once

#include "core/Attribute.h"
#include "regression/Regressor.h"

#include <filesystem>

namespace koML {

// What a regression model save needs; the caller owns everything and keeps it alive for the call.
// The output attribute is carried for the callers' symmetry with the classification save; the
// regression model does not store it.
template <class R>
struct tRegressorToJsonInput {
    const Regressor<R>* regressor;
    const IAttribute* outputAttribute;
    const std::filesystem::path* metadataPath;
    const std::filesystem::path* modelFolder;
};

// Saves a regression forest as a model folder:
//   "metadata.json"  a copy of the metadata file;
//   "summary.json"   "mode" "regression", "output-type" ("f32" for float, "f64" for double),
//                    "template", "type" "ForestRegressor", "size" and "trees" ({"weight", "path"}
//                    per tree, in forest order), written compact;
//   "tree-store/"    one compact tree file per tree, named by 16 random characters.
// Another kind of regressor ends the program with "RegressorToJson: Unknown regressor.", and a
// forest without trees with "RegressorToJson: a forest without trees cannot be saved.", both
// before anything is written. The folder is written beside the target and swapped in when
// complete; only an absent path, an empty folder or a model folder is replaced (see
// ModelFolderStage), so any failure leaves the previous model intact and ends the program with a
// message. N is the task-arena concurrency of the tree files; V prints "Saving regressor to: " +
// the folder and a progress bar.
template <class R, unsigned N, bool V>
class RegressorToJson {
public:
    // Returns true once the model folder is complete.
    bool exec(tRegressorToJsonInput<R> input) const;
};

extern template class RegressorToJson<float, 16u, true>;
extern template class RegressorToJson<double, 16u, true>;
extern template class RegressorToJson<float, 16u, false>;
extern template class RegressorToJson<double, 16u, false>;

} // namespace koML
