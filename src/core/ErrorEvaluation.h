#pragma once

namespace koML {

// The error figures of a regressor on a set of rows, in this order: mean squared error, mean
// absolute error, R², adjusted R² and root mean squared logarithmic error. A figure that is not
// defined for the rows (R² of constant targets, adjusted R² with too few rows, RMSLE of values at
// or below -1) is NaN.
struct tErrorEvaluation {
    float mse = 0.0f;
    float mae = 0.0f;
    float r2 = 0.0f;
    float r2Adjusted = 0.0f;
    float rmsle = 0.0f;
};

} // namespace koML
