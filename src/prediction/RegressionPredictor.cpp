#include "prediction/RegressionPredictor.h"

#include "core/Terminal.h"

#include <string>

namespace koML {

// Regression models cannot be read back yet: until the regression model store lands, the
// regression entries of the predict table end the run before anything is read or written.
template <class R>
void predictRegression(tPredictorInput) {
    koTerminal::exitProgram(std::string("Regression prediction is not available in this build."));
}

template void predictRegression<float>(tPredictorInput);
template void predictRegression<double>(tPredictorInput);

} // namespace koML
