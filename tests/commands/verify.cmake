# verify: rule counts of a hand-written forest, and the models it does not verify.
set(verify_fixture ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/verify)

# Two stumps on x at 5 and at 7: 2 rules, then 3 once the empty pair is dropped.
tovan_command_test(verify-two-stumps FIXTURE ${verify_fixture}
  EXPECT "#trees => 2" "#rules => 2" "#rules => 3"
  ABSENT "#rules => 4" "Verification module"
  ARGS verify two-stumps)
tovan_command_test(verify-regression-model STATUS 1 FIXTURE ${verify_fixture}
  EXPECT "Verification module is only enabled for classification models" "Output feature type must be nominal."
  ARGS verify regression)
tovan_command_test(verify-unknown-output-type STATUS 1 FIXTURE ${verify_fixture}
  EXPECT "Unknown DataColumn type."
  ABSENT "Verification module"
  ARGS verify u128)

# Tree entries as the format defines them: a "path" beginning with '/' is looked up below the model
# folder, an entry without "weight" weighs 0.
tovan_command_test(verify-tree-entries FIXTURE ${verify_fixture}
  EXPECT "#trees => 2" "#rules => 2" "#rules => 3"
  ARGS verify entries)
# Models that have no prediction are refused on load, naming their summary: a template without
# input features, a value forest without trees, a value-forest leaf label beyond "dimension" (256,
# which a u8 label would wrap to 0).
tovan_command_test(verify-featureless-model STATUS 1 FIXTURE ${verify_fixture}
  EXPECT "featureless/summary.json: \"template\" lists no input feature; a model needs at least one."
  ARGS verify featureless)
tovan_command_test(predict-featureless-model STATUS 1 FIXTURE ${verify_fixture}
  EXPECT "featureless/summary.json: \"template\" lists no input feature; a model needs at least one."
  ABSENT "instances to predict"
  ARGS predict -o out.csv featureless stumps-data.csv)
tovan_command_test(predict-empty-value-forest STATUS 1 FIXTURE ${verify_fixture}
  EXPECT "value-empty/summary.json: a forest needs at least one tree, and \"trees\" is empty."
  ABSENT "Predictions have been saved"
  ARGS predict -o out.csv value-empty stumps-data.csv)
tovan_command_test(predict-value-label-beyond-dimension STATUS 1 FIXTURE ${verify_fixture}
  EXPECT "value-label/tree-store/wrapping.json: a leaf's \"value\" 256 is not a label of the model: labels run from 0 to below its \"dimension\" (2)."
  ABSENT "Predictions have been saved"
  ARGS predict -o out.csv value-label stumps-data.csv)
