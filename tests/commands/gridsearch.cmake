# gridsearch: grid points, batch tables, the summary and resuming with -c.
set(grid_fixture ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/gridsearch)

add_test(NAME command.gridsearch-interrupted-run
         COMMAND bash ${grid_fixture}/interrupted-run.sh $<TARGET_FILE:tovan> ${PROJECT_BINARY_DIR} ${grid_fixture})
set_tests_properties(command.gridsearch-interrupted-run PROPERTIES TIMEOUT 180)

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
