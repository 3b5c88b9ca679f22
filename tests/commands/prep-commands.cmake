# Data preparation subcommands: option errors of the handlers, and the stages run one at a
# time and all at once on the shipped data sets.
set(prep_fixtures ${PROJECT_SOURCE_DIR}/tests/prep/fixtures)

tovan_command_test(prep-gen-all-iris FIXTURE ${prep_fixtures}
  EXPECT "Probing file: \"iris.csv\"" "Writing main settings in: generated-settings/settings.json"
         "All files are written in: generated-settings" "Done."
  ABSENT "need to be sanitised" "Starting files sanitation"
  ARGS gen-all iris.csv)
tovan_command_test(prep-gen-all-tt-one-file STATUS 1 FIXTURE ${prep_fixtures}
  EXPECT "Train and test validation mode requires at least two dataset files!"
  ABSENT "Generating metadata settings"
  ARGS gen-all -v tt iris.csv)
tovan_command_test(prep-gen-all-unknown-validation STATUS 1
  EXPECT "Unknown validation mode: CV"
  ARGS gen-all -v CV iris.csv)
tovan_command_test(prep-gen-settings-unknown-validation STATUS 1
  EXPECT "Unknown validation mode: x"
  ABSENT "Generating machine learning settings"
  ARGS gen-settings -v x metadata.json data.csv)
tovan_command_test(prep-gen-settings-tt-one-file STATUS 1 FIXTURE ${prep_fixtures}/commands
  EXPECT "At least two (2) dataset files must be supplied for the TT mode."
  ARGS gen-settings -v tt metadata.json data.csv)
tovan_command_test(prep-gridsearch-unknown-mode STATUS 1
  EXPECT "Unknown learning mode: x"
  ABSENT "Writing grid search settings"
  ARGS gen-gridsearch-settings -m x)
tovan_command_test(prep-gridsearch-default
  EXPECT "Writing grid search settings in: grid-search"
  ARGS gen-gridsearch-settings)
tovan_command_test(prep-sanitise-unknown-nominal STATUS 1
  EXPECT "Unknown nonimal recovery strategy."
  ABSENT "Unknown numerical recovery strategy."
  ARGS sanitise -c none -n bogus s.json f.json m.json d.csv)
tovan_command_test(prep-sanitise-unknown-numerical STATUS 1
  EXPECT "Unknown numerical recovery strategy."
  ARGS sanitise -n average s.json f.json m.json d.csv)
tovan_command_test(prep-gen-metadata-missing-file STATUS 1 FIXTURE ${prep_fixtures}/commands
  EXPECT "Could not open file: missing.csv"
  ARGS gen-metadata metadata-settings.json missing.csv)
tovan_command_test(prep-gen-metadata-settings-headerless FIXTURE ${prep_fixtures}/commands
  EXPECT "Adding header to data files..."
         "A copy of the data file with an additional header has been written in headerless-w-header.csv"
         "Please use the above file(s) from now on."
  ARGS gen-metadata-settings --nh headerless.csv)

# The stages one at a time, then learning on the result.
add_test(NAME command.prep-stages
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/prep-stages.sh $<TARGET_FILE:tovan> ${PROJECT_BINARY_DIR} ${prep_fixtures})
set_tests_properties(command.prep-stages PROPERTIES TIMEOUT 300)

# The README's "Using your own data": a new value of a column described as nominal, then the
# column described as numerical.
add_test(NAME command.own-data
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/own-data.sh $<TARGET_FILE:tovan> ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
set_tests_properties(command.own-data PROPERTIES TIMEOUT 120)

# Names given twice: a data file's header, a metadata file's attributes or features.
add_test(NAME command.prep-repeated-names
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/repeated-names.sh $<TARGET_FILE:tovan> ${PROJECT_BINARY_DIR})
set_tests_properties(command.prep-repeated-names PROPERTIES TIMEOUT 120)

# Blank lines of "\r\n" files, and the rows a cleaned copy leaves out.
foreach(script IN ITEMS blank-lines rows-left-out)
  add_test(NAME command.prep-${script}
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/${script}.sh $<TARGET_FILE:tovan> ${PROJECT_BINARY_DIR})
  set_tests_properties(command.prep-${script} PROPERTIES TIMEOUT 120)
endforeach()
