# gridsearch: grid points, batch tables, the summary and resuming with -c.
set(grid_fixture ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/gridsearch)

add_test(NAME command.gridsearch-interrupted-run
         COMMAND bash ${grid_fixture}/interrupted-run.sh $<TARGET_FILE:tovan> ${PROJECT_BINARY_DIR} ${grid_fixture})
set_tests_properties(command.gridsearch-interrupted-run PROPERTIES TIMEOUT 180)

add_test(NAME command.gridsearch-unfinished-points
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gridsearch-unfinished-points.sh $<TARGET_FILE:tovan>
                 ${PROJECT_BINARY_DIR} ${grid_fixture} $<TARGET_FILE:tovan_kill_shim>)
set_tests_properties(command.gridsearch-unfinished-points PROPERTIES TIMEOUT 180)

add_test(NAME command.gridsearch-resumed-points
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gridsearch-resumed-points.sh $<TARGET_FILE:tovan>
                 ${PROJECT_BINARY_DIR} ${grid_fixture})
set_tests_properties(command.gridsearch-resumed-points PROPERTIES TIMEOUT 180)

add_test(NAME command.gridsearch-own-entries
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gridsearch-own-entries.sh $<TARGET_FILE:tovan>
                 ${PROJECT_BINARY_DIR} ${grid_fixture})
set_tests_properties(command.gridsearch-own-entries PROPERTIES TIMEOUT 180)

add_test(NAME command.gridsearch-one-search
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gridsearch-one-search.sh $<TARGET_FILE:tovan>
                 ${PROJECT_BINARY_DIR} ${grid_fixture} $<TARGET_FILE:tovan_kill_shim>)
set_tests_properties(command.gridsearch-one-search PROPERTIES TIMEOUT 180)

add_test(NAME command.gridsearch-paused-points
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gridsearch-paused-points.sh $<TARGET_FILE:tovan>
                 ${PROJECT_BINARY_DIR} ${grid_fixture} $<TARGET_FILE:tovan_kill_shim>)
set_tests_properties(command.gridsearch-paused-points PROPERTIES TIMEOUT 180)

add_test(NAME command.gridsearch-refused-points
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gridsearch-refused-points.sh $<TARGET_FILE:tovan>
                 ${PROJECT_BINARY_DIR} ${grid_fixture})
set_tests_properties(command.gridsearch-refused-points PROPERTIES TIMEOUT 120)

tovan_command_test(gridsearch-report STATUS 0
  FIXTURE ${grid_fixture}
  EXPECT "Grid search settings has been read from: grid.json"
         "Learner settings has been read from: batch4/learner-settings.json"
         "Running experiment on cv-settings.json"
         "Writing learner settings in: \"benchmark/learner-settings.json\""
         "Grid search completed."
         "Results are written in results.csv"
  ARGS gridsearch --na grid.json tt-settings.json cv-settings.json)
tovan_command_test(gridsearch-missing-grid STATUS 1
  FIXTURE ${grid_fixture}
  EXPECT "Could not open file: missing.json"
  ARGS gridsearch missing.json tt-settings.json)

# The classification grid that gen-gridsearch-settings writes by default runs every point on iris,
# in three parts that together hold the whole grid (a slice of each in the sanitizer builds): the
# simple and classic forests with the simple and random tree growers, the same forests with
# "GreedyNarrow1D", and the cascade forest with every tree type. The simple and classic forests
# stay well above chance (an accuracy above 0.5) at every point; a few cascade points may fall to
# chance on the testing rows, so there the accuracy only has to be a number from 0 to 1.
set(default_grid_slice "")
if(TOVAN_SANITIZE)
  set(default_grid_slice slice)
endif()
foreach(part "default-grid|SimpleForest ClassicForest|RdGreedy1D SimpleTreeGrower|0.51"
             "default-grid-greedy|SimpleForest ClassicForest|GreedyNarrow1D|0.51"
             "default-grid-cascade|CascadeForest|all|0")
  string(REPLACE "|" ";" fields "${part}")
  list(GET fields 0 name)
  list(GET fields 1 forests)
  list(GET fields 2 trees)
  list(GET fields 3 lowest)
  add_test(NAME command.gridsearch-${name}
           COMMAND bash ${grid_fixture}/default-grid.sh $<TARGET_FILE:tovan> ${PROJECT_BINARY_DIR}
                   ${PROJECT_SOURCE_DIR}/examples/iris ${forests} ${trees} ${lowest} ${default_grid_slice})
  # The longest tests of the suite: a high cost makes CTest start them first, so that on few cores
  # the shorter tests fill the time they take instead of waiting in front of them.
  set_tests_properties(command.gridsearch-${name} PROPERTIES TIMEOUT 1200 COST 1000)
endforeach()

# Resuming with -c skips every finished point whose settings are unchanged: the proportions are
# written as the double images of floats (0.3 as 0.29999998211860659) and read back exactly. A
# "mode" that no learner knows ends the search in the first point's experiment, once that point's
# folder and learner-settings file exist; without points, after "Grid search completed.".
add_test(NAME command.gridsearch-resume-and-unknown-mode
         COMMAND bash -c [[
           work="$(mktemp -d)" && trap 'rm -rf "$work"' EXIT && cp -r "$2/json-schemata" "$work/" &&
           cp "$1"/iris* "$work/" && cd "$work" && source "$3/steps.sh" && tovan="$0"
           grid='{"mode":"classification","reduction-strategy":["none"],"forest-type":["ClassicForest"],"number-of-trees":[5],"sampling-proportion":[0.3],"oob-proportion":[0.05],"tree-type":["GreedyNarrow1D"],"max-depth":[8],"desired-leaf-size":[4],"feature-proportion":["sqrt", 0.7]}'
           echo "$grid" > grid.json
           run 0 gridsearch -o points grid.json iris-tt-settings.json
           expect "Learner settings has been read from: points/batch2/learner-settings.json"
           check "0.3 is written as a float's image" grep -q '"sampling-proportion": 0.29999998211860659' points/batch1/learner-settings.json
           cp points/batch1/results.csv first-table.csv
           run 0 gridsearch -c -o points grid.json iris-tt-settings.json
           absent "Running experiment on"
           check "the finished table is kept" cmp -s points/batch1/results.csv first-table.csv
           echo "$grid" | sed 's/"classification"/"Classification"/' > unknown.json
           run 1 gridsearch -o unknown unknown.json iris-tt-settings.json
           expect "Learner settings has been read from: unknown/batch1/learner-settings.json"
           expect "Unknown learning mode:Classification"
           absent "Grid search completed."
           check "the first point's settings are written" test -f unknown/batch1/learner-settings.json
           check "no second point" test ! -e unknown/batch2
           echo "$grid" | sed -e 's/"classification"/"Classification"/' -e 's/"feature-proportion":\["sqrt", 0.7\]/"feature-proportion":[]/' > none.json
           run 1 gridsearch -o none none.json iris-tt-settings.json
           expect "Grid search completed."
           expect "Unknown learning mode:Classification"
           exit "$fail"]]
                 $<TARGET_FILE:tovan> ${PROJECT_SOURCE_DIR}/examples/iris ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
set_tests_properties(command.gridsearch-resume-and-unknown-mode PROPERTIES TIMEOUT 120)
