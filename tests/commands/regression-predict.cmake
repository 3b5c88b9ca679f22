# Regression models end to end: learn -o on the concrete data, then predict with the saved model.
# Fixtures: fixtures/regression-predict (generated-settings/ as "tovan gen-all concrete.csv" wrote
# it, with 4 trees and 2 partitions; f64/ the same with an f64 target and an f64 input, train and
# test on the same file).
set(regression_predict_fixture ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/regression-predict)
foreach(case "cv-f32|generated-settings/settings.json|f32" "tt-f64|f64/tt-settings.json|f64")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 settings)
  list(GET parts 2 type)
  add_test(NAME command.regression-learn-then-predict-${name}
           COMMAND ${regression_predict_fixture}/learn-then-predict.sh $<TARGET_FILE:tovan> ${PROJECT_BINARY_DIR}
                   ${regression_predict_fixture} ${settings} ${type})
  set_tests_properties(command.regression-learn-then-predict-${name} PROPERTIES TIMEOUT 180)
endforeach()

# A folder that holds other things than a model is refused before any learning.
tovan_command_test(regression-save-to-data-folder FIXTURE ${regression_predict_fixture}
  STATUS 1
  EXPECT "Cannot save the model to generated-settings: it is a folder that holds other things than a model"
  ABSENT "Timer(" "Saving regressor"
  ARGS learn -o generated-settings generated-settings/settings.json)
