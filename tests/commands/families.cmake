# Every learner type through learn (train-and-test with -o, cross-validation), predict (with and
# without -e) and verify on the shipped iris example. A new family adds its names here.
# tovan_family_learn_test(<tree type> <forest type> [REDUCTION <strategy>] [KIND forest|plain|none]
#                         [ABSTAINS])
# ABSTAINS: the model may give a row no class weight at all (its prediction cells are then all nan).
function(tovan_family_learn_test tree forest)
  cmake_parse_arguments(ARG "ABSTAINS" "REDUCTION;KIND" "" ${ARGN})
  if(NOT ARG_REDUCTION)
    set(ARG_REDUCTION none)
  endif()
  if(NOT ARG_KIND)
    set(ARG_KIND forest)
  endif()
  set(name command.family.${tree}.${forest}.${ARG_REDUCTION})
  add_test(NAME ${name}
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/family-learn.sh $<TARGET_FILE:tovan> ${PROJECT_BINARY_DIR}
                   ${PROJECT_SOURCE_DIR}/examples/iris ${tree} ${forest} ${ARG_REDUCTION} ${ARG_KIND}
                   $<IF:$<BOOL:${ARG_ABSTAINS}>,abstains,decides>)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()

tovan_family_learn_test(GreedyNarrow1D ClassicForest)
tovan_family_learn_test(GreedyNarrow1D SimpleForest)
# A one-vs-rest row whose every sub-forest gives its class no weight has no probabilities.
tovan_family_learn_test(BinGN1D ClassicForest REDUCTION one-vs-rest KIND plain ABSTAINS)
tovan_family_learn_test(GreedyNarrow1D SimpleForest REDUCTION one-vs-one KIND plain)
tovan_family_learn_test(SimpleTreeGrower ClassicForest)
tovan_family_learn_test(SimpleTreeGrower SimpleForest)
tovan_family_learn_test(RdGreedy1D ClassicForest)
tovan_family_learn_test(RdGreedy1D SimpleForest)
tovan_family_learn_test(GreedyNarrowH1D ClassicForest)
tovan_family_learn_test(GreedyNarrowH1D SimpleForest)
tovan_family_learn_test(DistTreeGrower ClassicForest)
tovan_family_learn_test(GreedyNarrow1D PsoForest KIND none)
# A calibrated tree's leaf that no held-out row reaches is empty: a row may reach only such leaves.
tovan_family_learn_test(GreedyNarrow1D CalibratedFG ABSTAINS)
tovan_family_learn_test(GreedyNarrow1D CascadeForest)
tovan_family_learn_test(GreedyNarrow1D DCForest)
tovan_family_learn_test(GreedyNarrow1D AdaBoostForest)
tovan_family_learn_test(GreedyNarrow1D EaForest)
tovan_family_learn_test(GreedyNarrow1D MctsForest)
tovan_family_learn_test(GreedyNarrow1D SimpleValueForest KIND plain)
tovan_family_learn_test(GreedyNarrow1D WeightingForest)
tovan_family_learn_test(GreedyNarrow1D PrototypeSampleForest)
