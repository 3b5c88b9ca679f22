#pragma once

#include "classifiers/Classifier.h"
#include "core/Attribute.h"

#include <filesystem>

namespace koML {

// What a classification model save needs; the caller owns everything and keeps it alive for the
// call. The label attribute is the nominal attribute of the output feature (its value names
// become the model's "output-labels").
template <class T>
struct tClassifierToJsonInput {
    const Classifier<T>* classifier;
    const IAttribute* labelAttribute;
    const std::filesystem::path* metadataFile;
    const std::filesystem::path* modelFolder;
};

// Saves a classifier of a registered kind (ModelKinds.h) as a model folder:
//   "metadata.json"    a copy of the metadata file;
//   "summary.json"     "mode", "output-type", "output-labels", "template", "type", then the kind's
//                      members, written compact;
// and the kind's files: for a forest ("ForestClassifier") "size" and "trees" in the summary and one
// tree file per tree in "tree-store/", named by 16 random characters; for one-vs-rest
// ("OvrForestClassifier") and one-vs-one ("OvoForestClassifier", with "dimension") "classifiers" in
// the summary and one complete bool model folder per sub-classifier in "classifier-store/", in the
// classifier's order.
// The folder is written beside the target and swapped in when complete; only an absent path, an
// empty folder or a model folder is replaced (see ModelFolderStage). Any failure leaves the
// previous model intact and ends the program with a message; a classifier of no registered kind
// (at the top or as a sub-model) ends it with "ClassifierToJson: Unknown classifier." before
// anything is made, and a forest without trees with "ClassifierToJson: a forest without trees
// cannot be saved.". N is the task-arena concurrency of the tree files; V prints "Saving
// classifier to: " + the folder first, and progress bars.
template <class T, unsigned N, bool V>
class ClassifierToJson {
public:
    // Returns true once the model folder is complete.
    bool exec(tClassifierToJsonInput<T> input) const;
};

#define TOVAN_CLASSIFIER_TO_JSON_EXTERN(T)                  \
    extern template class ClassifierToJson<T, 16u, true>;  \
    extern template class ClassifierToJson<T, 16u, false>;
TOVAN_CLASSIFIER_TO_JSON_EXTERN(bool)
TOVAN_CLASSIFIER_TO_JSON_EXTERN(unsigned char)
TOVAN_CLASSIFIER_TO_JSON_EXTERN(unsigned short)
TOVAN_CLASSIFIER_TO_JSON_EXTERN(unsigned int)
TOVAN_CLASSIFIER_TO_JSON_EXTERN(unsigned long long)
#undef TOVAN_CLASSIFIER_TO_JSON_EXTERN
// Sub-models are written by this instance.
extern template class ClassifierToJson<bool, 1u, false>;

} // namespace koML
