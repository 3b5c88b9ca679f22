#pragma once

#include "classifiers/Classifier.h"
#include "core/Attribute.h"
#include "core/LabeledDataSet.h"
#include "core/Instances.h"

#include <cstdint>
#include <string>
#include <vector>

namespace koML {

// The figures of one classifier on one set of rows, indexed by class code.
struct tClassificationFigures {
    std::vector<std::uint64_t> correct; // rows of the class labelled correctly
    std::vector<std::uint64_t> wrong;   // rows of the class labelled wrongly
    // The one-vs-rest ROC-AUC of each class (with two classes, the one of class 1 for both); NaN
    // where it is not defined: a class without rows or without other rows, fewer than two classes.
    // Empty when ROC-AUC is off.
    std::vector<float> classRocAuc;
    float accuracy = 0.0f; // correct rows over all rows; NaN without rows
    // The mean of the defined class ROC-AUCs (NaN when none is defined); 0 when ROC-AUC is off.
    float rocAuc = 0.0f;
};

// Counts correct and wrong rows per class and, with computeAuc, the ROC-AUCs.
template <class T>
tClassificationFigures evaluateClassifier(const Classifier<T>& classifier, const LabeledDataSet<T>& view,
                                          bool computeAuc);

// The display names of the classes 0 to classCount - 1 of a label attribute (control characters
// escaped).
template <class T>
std::vector<std::string> classNames(const IAttribute& labelAttribute, std::size_t classCount);

// A view over every row of the problem in data order, each of weight 1.
template <class T>
void addEveryRow(LabeledDataSet<T>& view);

// Ends the program with "Output feature type must be nominal." when the output column's attribute
// is numerical: classes and their count come from a nominal attribute.
void requireNominalOutput(const tInputOutputFeatures& features);

TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(evaluateClassifier)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(classNames)
TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(addEveryRow)

} // namespace koML
