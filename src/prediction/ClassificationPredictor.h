#pragma once

#include "prediction/PredictionRun.h"
#include "core/Instances.h"

#include <string>

namespace koML {

// Predicts a data file with a classification model of label type T: one line per row with the
// class probabilities (the row's class weights over their sum) and, with `explain`, a quoted
// weight cell and region cell per input feature. Explanations need a plain forest: any other
// classifier ends the run with "Prediction explanation is available only for standard
// classification forest" before the data file is read.
template <class T>
void predictClassification(tPredictorInput input);

// The header line: the model's class names and, with explanations, "w_" and "r_" + attribute name
// per input feature; every cell by the CSV rule. An absent, malformed or empty "output-labels"
// ends the program with a message naming the summary file.
std::string classificationHeader(const rapidjson::Value& summary, const std::string& summaryFile,
                                 const tFeatureTable* explainedFeatures);

TOVAN_EXTERN_FUNCTION_EACH_LABEL_TYPE(predictClassification)

} // namespace koML
