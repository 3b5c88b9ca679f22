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
