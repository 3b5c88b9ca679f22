#pragma once

#include "classifiers/Classifier.h"
#include "store/common/ModelFolder.h"

#include <memory>

namespace koML {

// Rebuilds a classifier from a model folder written by ClassifierToJson: the summary's "template"
// names are resolved in the metadata's feature map ("Unknown attribute: " + name), its "type"
// selects the kind ("JsonToClassifier, unknown classifier type: " + type), forest trees are read
// in parallel (task-arena concurrency N, a progress bar when V), and one-vs-rest and one-vs-one
// sub-models are read one after another, on this thread, as bool classifiers.
//
// The model is checked as it is read, and a damaged one ends the program with a message naming
// the file: member kinds; the number of "output-labels" (the class count K) within the label
// type; every leaf with K class weights; split feature indexes, thresholds and partitions that
// fit the model's features; at least one tree in a forest; K sub-models for one-vs-rest, and
// "dimension" K with K(K-1)/2 sub-models for one-vs-one (two classes in every sub-model);
// sub-models with the enclosing model's "template"; paths relative and inside the model folder;
// and sub-model folders that never lead back to an enclosing folder and nest at most
// maxSubModelDepth levels. Once read, the model as a whole must have weights fit to predict with,
// as learn requires of what it grows (Classifier::judgeWeightsForPrediction, naming the model's
// summary): a forest whose tree weights sum to 0 is refused, and so is a one-vs-rest or one-vs-one
// model none of whose sub-models has weight, but not one where some sub-model lacks it. (A tree
// weight that is not a finite number, which that judgement also refuses, cannot come from a file:
// JSON has no NaN or infinity, and a "weight" beyond the float range is refused as it is read.)
template <class T, unsigned N, bool V>
class JsonToClassifier {
public:
    std::unique_ptr<Classifier<T>> exec(tJsonToInput input) const;
};

extern template class JsonToClassifier<bool, 16u, true>;
extern template class JsonToClassifier<unsigned char, 16u, true>;
extern template class JsonToClassifier<unsigned short, 16u, true>;
extern template class JsonToClassifier<unsigned int, 16u, true>;
extern template class JsonToClassifier<unsigned long long, 16u, true>;
extern template class JsonToClassifier<bool, 1u, false>;

} // namespace koML
