# Every learner type through learn (train-and-test with -o, cross-validation), predict (with and
# without -e) and verify on the shipped iris example (family-learn.sh): every tree type under
# "ClassicForest" and "SimpleForest", and every other forest type with "GreedyNarrow1D" trees. The
# types are those the start-up list registers: CTest asks tovan_learner_types for them when it
# starts (family-tests.cmake.in), so a new family's types are tested without an edit here.
# Test names: command.family.<tree type>.<forest type>.<reduction strategy>.
function(tovan_family_learn_tests)
  set(tovan $<TARGET_FILE:tovan>)
  set(learner_types $<TARGET_FILE:tovan_learner_types>)
  set(family_learn ${CMAKE_CURRENT_SOURCE_DIR}/family-learn.sh)
  set(iris ${PROJECT_SOURCE_DIR}/examples/iris)
  set(build ${PROJECT_BINARY_DIR})
  configure_file(family-tests.cmake.in family-tests.in.cmake @ONLY)
  file(GENERATE OUTPUT family-tests.cmake INPUT ${CMAKE_CURRENT_BINARY_DIR}/family-tests.in.cmake)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/family-tests.cmake)
endfunction()
tovan_family_learn_tests()
