# Every learner type through learn (train-and-test with -o, cross-validation), predict (with and
# without -e) and verify on the shipped iris example. A new family adds its names here.
# tovan_family_learn_test(<tree type> <forest type> [REDUCTION <strategy>] [KIND forest|plain|none])
function(tovan_family_learn_test tree forest)
  cmake_parse_arguments(ARG "" "REDUCTION;KIND" "" ${ARGN})
  if(NOT ARG_REDUCTION)
    set(ARG_REDUCTION none)
  endif()
  if(NOT ARG_KIND)
    set(ARG_KIND forest)
  endif()
  set(name command.family.${tree}.${forest}.${ARG_REDUCTION})
  add_test(NAME ${name}
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/family-learn.sh $<TARGET_FILE:tovan> ${PROJECT_BINARY_DIR}
                   ${PROJECT_SOURCE_DIR}/examples/iris ${tree} ${forest} ${ARG_REDUCTION} ${ARG_KIND})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()

tovan_family_learn_test(GreedyNarrow1D ClassicForest)
tovan_family_learn_test(GreedyNarrow1D SimpleForest)
tovan_family_learn_test(BinGN1D ClassicForest REDUCTION one-vs-rest KIND plain)
tovan_family_learn_test(GreedyNarrow1D SimpleForest REDUCTION one-vs-one KIND plain)
