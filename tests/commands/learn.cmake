# The learn subcommand on small separable problems (a bool and a three-class u8 output) and its
# refusals. Fixtures: fixtures/learn.
set(learn_fixture ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/learn)

tovan_command_test(learn-bool-train-test FIXTURE ${learn_fixture}
  EXPECT "Settings has been read from: bool-tt.json" "Metadata has been read from: metadata.json"
         "Validation method: testing sample." "30 training instances have been loaded from: train.csv"
         "9 testing instances have been loaded from: test.csv" "Timer(growing classifier) stops."
         "        no    3         0      1.000000  1.000000 " "          Accuracy    1.000000    "
         "        (M)ROC-AUC    1.000000    " "Saving classifier to: model"
  ARGS learn -o model bool-tt.json)
tovan_command_test(learn-u8-train-test FIXTURE ${learn_fixture}
  EXPECT "      blue    3         0      1.000000  1.000000 " "Accuracy    1.000000"
         "(M)ROC-AUC    1.000000"
  ARGS learn u8-tt.json)
tovan_command_test(learn-without-auc FIXTURE ${learn_fixture}
  EXPECT "Accuracy    1.000000"
  ABSENT "ROC-AUC" "Positive"
  ARGS learn --na u8-tt.json)
# 10 rows in 3 partitions: folds of 4, 3 and 3 rows. A fold may hold rows of one class only, whose
# (M)ROC-AUC and with it the average are then not a number; at least one fold holds both classes.
tovan_command_test(learn-bool-cross-validation FIXTURE ${learn_fixture}
  EXPECT "Validation method: cross validation" "── Cross-validation ─ Run: 1, hold-out partition: 3 ──"
         "  Average accuracy: 1.000000 ± 0.000000" "        (M)ROC-AUC    1.000000    " "Average (M)ROC-AUC: "
  ABSENT "hold-out partition: 4" "Saving classifier"
  ARGS learn bool-cv.json)
# Three rows of three classes in two partitions: the fold of two rows tells two classes apart, the
# fold of one row none, whatever the shuffle. That fold's (M)ROC-AUC is not a number and counts in
# the average like the other's, which makes it not a number too.
tovan_command_test(learn-cross-validation-fold-without-roc-auc FIXTURE ${learn_fixture}
  EXPECT "(M)ROC-AUC    0.500000" "(M)ROC-AUC      nan" "Average (M)ROC-AUC: nan ± nan"
  ABSENT "-nan"
  ARGS learn cv-fold-without-auc.json)
tovan_command_test(learn-u8-cross-validation FIXTURE ${learn_fixture}
  EXPECT "Run: 2, hold-out partition: 5 ──" "  Average accuracy: 1.000000 ± 0.000000"
         "        (M)ROC-AUC    1.000000    " "Average (M)ROC-AUC: " "Building and saving an overall classifier..."
         "Saving classifier to: model"
  ARGS learn -o model u8-cv.json)
# A class without testing rows has no ROC-AUC of its own and is left out of the mean.
tovan_command_test(learn-class-without-testing-rows FIXTURE ${learn_fixture}
  EXPECT "      blue    0         0        nan       nan    " "(M)ROC-AUC    1.000000"
  ABSENT "-nan"
  ARGS learn u8-tt-no-blue.json)
# No class with a defined ROC-AUC: testing rows of one class only, or an output of one class.
tovan_command_test(learn-testing-rows-of-one-class FIXTURE ${learn_fixture}
  EXPECT "        no    0         0        nan       nan    " "       yes    6         0      1.000000    nan    "
         "        (M)ROC-AUC      nan       "
  ABSENT "-nan"
  ARGS learn bool-tt-one-class-tested.json)
tovan_command_test(learn-output-of-one-class FIXTURE ${learn_fixture}
  EXPECT "      only    6         0      1.000000    nan    " "        (M)ROC-AUC      nan       "
  ABSENT "-nan"
  ARGS learn one-class-tt.json)
# Regression settings with an "f32" output reach the regression drivers.
tovan_command_test(learn-regression-output FIXTURE ${learn_fixture}
  EXPECT "Timer(growing regressor) starts." "Average MSE:"
  ARGS learn regression-f32.json)
add_test(NAME command.learn-every-line-stamped
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/learn-stamps/every-line-stamped.sh $<TARGET_FILE:tovan>
                 ${PROJECT_BINARY_DIR} ${learn_fixture} learn -o model u8-cv.json)
set_tests_properties(command.learn-every-line-stamped PROPERTIES TIMEOUT 180)

# Pinned to one core and to two, learn ends once its work is done, and the scheduler does not warn.
add_test(NAME command.learn-on-one-and-two-cores
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/few-cores.sh $<TARGET_FILE:tovan> ${PROJECT_BINARY_DIR}
                 ${PROJECT_SOURCE_DIR}/examples/iris)
set_tests_properties(command.learn-on-one-and-two-cores PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)

# Refusals: status 1 and the message, before any learning; the cross-validation counts that cannot
# work whatever the data ("|before-data") before any data is read.
foreach(case
    "i32-output.json|Output feature type must be nominal."
    "regression-u8.json|Output feature type must be numerical."
    "unknown-mode.json|Unknown learning mode:Classification"
    "unknown-validation.json|Unknown validation method:tt"
    "ignored-output.json|Unknown feature: species"
    "missing-data.json|Could not open file: absent.csv"
    "absent-settings.json|Could not open file: absent-settings.json"
    "tt-missing-input.json|Input feature missing from the testing data set: a"
    "cv-zero-runs.json|Cross-validation needs at least one run|before-data"
    "cv-one-partition.json|Cross-validation needs at least two partitions|before-data"
    "cv-too-many-partitions.json|Cross-validation cannot cut 10 rows into 11 partitions.")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 settings)
  list(GET parts 1 message)
  set(absent "Timer(growing")
  if("${case}" MATCHES "[|]before-data$")
    list(APPEND absent "instances have been loaded")
  endif()
  string(REPLACE ".json" "" name "${settings}")
  tovan_command_test(learn-refuses-${name} STATUS 1 FIXTURE ${learn_fixture}
    EXPECT "${message}"
    ABSENT ${absent}
    ARGS learn ${settings})
endforeach()

# "CalibratedFG" without "oob-proportion" (read as 0) would calibrate every leaf from no rows.
tovan_command_test(learn-refuses-calibrated-without-oob STATUS 1 FIXTURE ${learn_fixture}
  EXPECT "member \"oob-proportion\" is 0: each tree of \"CalibratedFG\" takes the weights of its leaves"
  ABSENT "Accuracy" "Saving classifier"
  ARGS learn -o model calibrated-without-oob.json)

# "AdaBoostForest" on a separable problem: deep trees get every row right, every round's error is 0
# (shown in the bar's two-decimal format), and the clamped error gives the trees the finite weight
# log((1 - 1e-6) / 1e-6) + log(2); the model is saved and predicts numbers.
add_test(NAME command.learn-adaboost-flawless-rounds
         COMMAND bash -c [[
           work="$(mktemp -d)" && trap 'rm -rf "$work"' EXIT && cp -r "$2/json-schemata" "$1"/. "$work/" &&
           cd "$work" && source "$3/steps.sh" && tovan="$0"
           run 0 learn -o model adaboost-tt.json
           expect "(0.00%)0.00"
           expect "(50.00%)0.00"
           expect "Saving classifier to: model"
           check "32 trees of weight 14.508657" test "$(grep -o '"weight":14.50865[0-9]*' model/summary.json | wc -l)" -eq 32
           run 0 predict model test.csv -o predictions.csv
           check "every probability is a number" sh -c "! grep -qiE 'nan|inf' predictions.csv"
           check "a line per row and a header" test "$(wc -l < predictions.csv)" -eq 10
           exit "$fail"]]
                 $<TARGET_FILE:tovan> ${learn_fixture} ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
set_tests_properties(command.learn-adaboost-flawless-rounds PROPERTIES TIMEOUT 120)

# A model folder that may not be replaced is refused before the metadata, the data or any learning,
# for classification and regression alike.
foreach(case
    "bool-tt.json|.|it names the current folder, a parent folder or the root"
    "regression-f32.json|.|it names the current folder, a parent folder or the root"
    "u8-cv.json|small.csv|it is a file, not a folder")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 settings)
  list(GET parts 1 target)
  list(GET parts 2 reason)
  string(REPLACE ".json" "" name "${settings}")
  tovan_command_test(learn-refuses-model-folder-${name} STATUS 1 FIXTURE ${learn_fixture}
    EXPECT "Cannot save the model to ${target}: ${reason}; only a new path, an empty folder or a model folder is replaced."
    ABSENT "Timer(" "Metadata has been read from" "instances have been loaded"
    ARGS learn -o ${target} ${settings})
endforeach()
# Regression cross-validation on the shipped servo example: the six averaged figures.
tovan_command_test(learn-servo-regression-cross-validation FIXTURE ${PROJECT_SOURCE_DIR}/examples/servo-regression
  EXPECT "Validation method: cross validation" "── Cross-validation results ──"
         "        Average MSE: " "        Average MAE: " "       Average RMSE: " "         Average R²: "
         "    Avg R² adjusted: " "      Average RMSLE: " " ± "
  ABSENT "nan"
  ARGS learn servo-cv-settings.json)
# 30 rows in 20 partitions: ten hold-out partitions of one row, whose R² and adjusted R² are not
# defined (NaN); they enter the averages like the other folds' figures, which makes those NaN.
tovan_command_test(learn-regression-undefined-fold-figures FIXTURE ${learn_fixture}
  EXPECT "hold-out partition: 20 ──" "         Average R²:             nan ± nan"
         "    Avg R² adjusted:             nan ± nan" "        Average MSE: "
  ARGS learn regression-one-row-folds.json)
# Settings that leave the trees no row or no feature, or ask for more trees than fit in memory:
# refused before anything grows, naming the member, for every forest type that uses it.
add_test(NAME command.learn-refuses-unsound-settings
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/unsound-settings.sh $<TARGET_FILE:tovan> ${PROJECT_BINARY_DIR}
                 ${PROJECT_SOURCE_DIR}/examples)
set_tests_properties(command.learn-refuses-unsound-settings PROPERTIES TIMEOUT 120)
