#pragma once

#include "learning/ClassificationEvaluation.h"

#include <string>
#include <vector>

namespace koML {

// The pieces of the classification report tables, written to standard output as whole lines.
// The box rule above and below the class lines.
void printReportRule();
// The column header and one line per class: name, correct ("Positive") and wrong ("Negative")
// counts, class accuracy and, with ROC-AUC, the class ROC-AUC.
void printClassLines(const std::vector<std::string>& classNames, const tClassificationFigures& figures,
                     bool withRocAuc);
// The "Overall" heading, the accuracy line and, with ROC-AUC, the "(M)ROC-AUC" line. Leaves
// standard output in fixed notation.
void printOverallLines(const tClassificationFigures& figures, bool withRocAuc);

} // namespace koML
