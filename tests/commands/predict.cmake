# predict: models learned from a small fixture, and a hand-written two-stump model.
set(predict_fixture ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/predict)
set(stumps_fixture ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/verify)

# Learns a forest, a one-vs-rest and a one-vs-one model, then predicts with and without
# explanations, with reordered columns, a missing feature and an unwritable output.
add_test(NAME command.predict-stages
         COMMAND ${predict_fixture}/stages.sh $<TARGET_FILE:tovan> ${PROJECT_BINARY_DIR})
set_tests_properties(command.predict-stages PROPERTIES TIMEOUT 300)

# The whole predictions file of a known model, to the character (tree weights 1 and 2.5).
add_test(NAME command.predict-exact-file
         COMMAND bash -c [[
           work="$(mktemp -d)" && trap 'rm -rf "$work"' EXIT && cp -r "$2/json-schemata" "$1"/. "$work/" &&
           cd "$work" && "$0" predict -e -o out.csv two-stumps stumps-data.csv > /dev/null &&
           diff out.csv stumps-predictions.csv]]
                 $<TARGET_FILE:tovan> ${stumps_fixture} ${PROJECT_BINARY_DIR})
set_tests_properties(command.predict-exact-file PROPERTIES TIMEOUT 60)
# The same model with its zero leaf weights written as 0e38 and 0.000e400 (valid JSON for 0)
# predicts the same file.
add_test(NAME command.predict-zeros-with-large-exponents
         COMMAND bash -c [[
           work="$(mktemp -d)" && trap 'rm -rf "$work"' EXIT && cp -r "$2/json-schemata" "$1"/. "$work/" &&
           cd "$work/two-stumps/tree-store" && sed -i 's/\[0\.0,/[0e38,/; s/,0\.0\]/,0.000e400]/' *.json &&
           grep -q 0e38 stump-at-5.json && grep -q 0.000e400 stump-at-7.json && cd "$work" &&
           "$0" predict -e -o out.csv two-stumps stumps-data.csv > /dev/null && diff out.csv stumps-predictions.csv]]
                 $<TARGET_FILE:tovan> ${stumps_fixture} ${PROJECT_BINARY_DIR})
set_tests_properties(command.predict-zeros-with-large-exponents PROPERTIES TIMEOUT 60)

tovan_command_test(predict-missing-model STATUS 1 FIXTURE ${stumps_fixture}
  EXPECT "Could not open file: nowhere/metadata.json"
  ARGS predict nowhere stumps-data.csv)
tovan_command_test(predict-without-data-file STATUS 106
  EXPECT "data_file is required"
  ARGS predict two-stumps)
