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

# Targets of +-1e19, whose squared deviations add up beyond the float range, learnt and saved with
# either forest, validation and output type, and read back by predict (fixtures/regression-overflow).
# Case: name|output type|forest|validation|desired leaf size|out-of-bag share.
foreach(case "tt-f32|f32|SimpleRegForest|TT|64|0.0" "tt-f64-splits|f64|SimpleRegForest|TT|1|0.0"
             "cv-f32|f32|SimpleRegForest|CV|64|0.0" "oob-tt-f64-one-leaf|f64|SimpleOOBRegForest|TT|64|0.0"
             "oob-cv-f32-splits|f32|SimpleOOBRegForest|CV|1|0.5")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(SUBLIST parts 1 5 arguments)
  add_test(NAME command.regression-far-targets-${name}
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/regression-overflow/learn-far-targets.sh $<TARGET_FILE:tovan>
                   ${PROJECT_BINARY_DIR} ${arguments})
  set_tests_properties(command.regression-far-targets-${name} PROPERTIES TIMEOUT 180)
endforeach()
