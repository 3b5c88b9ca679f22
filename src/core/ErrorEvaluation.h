#pragma once

namespace koML {

// The error measures of a regression model on a set of rows, in single precision.
struct tErrorEvaluation {
    float mse = 0.0f;
    float mae = 0.0f;
    float r2 = 0.0f;
    float r2Adjusted = 0.0f;
    float rmsle = 0.0f;
};

} // namespace koML
