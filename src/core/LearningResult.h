#pragma once

#include "core/ErrorEvaluation.h"

#include <variant>

namespace koML {

// The figures of a classification run: the (M)ROC-AUC (0 when it was not computed, NaN when no
// class had a defined ROC-AUC) and the accuracy, correct rows over all evaluated rows.
struct tClassificationEvaluation {
    float rocAuc = 0.0f;
    float accuracy = 0.0f;
};

// What one learning run returns: empty by default, the classification figures, or the regression
// error measures.
using tLearningResult = std::variant<std::monostate, tClassificationEvaluation, tErrorEvaluation>;

} // namespace koML
