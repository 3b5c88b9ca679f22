# Reliability at command level: writers under faults (a file-size limit, a read-only folder, a
# SIGKILL before every step of writing, refused output paths) and a table of bad inputs for every
# subcommand. The kill shim is preloaded into tovan; it is built without sanitizers, and
# AddressSanitizer builds are told to accept it first in the library list.
add_library(tovan_kill_shim SHARED reliability-kill-shim.cpp)
target_link_libraries(tovan_kill_shim PRIVATE ${CMAKE_DL_LIBS})
target_compile_options(tovan_kill_shim PRIVATE -fno-sanitize=all)
target_link_options(tovan_kill_shim PRIVATE -fno-sanitize=all)

foreach(case IN ITEMS learn-file-size-limit learn-read-only learn-killed learn-interrupted predict-faults gen-metadata-faults
                      sanitise-faults gen-settings-faults output-refusals output-devices learn-memory-limit)
  add_test(NAME command.reliability.${case}
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/reliability-faults.sh $<TARGET_FILE:tovan> ${PROJECT_BINARY_DIR}
                   $<TARGET_FILE:tovan_kill_shim> ${case})
  set_tests_properties(command.reliability.${case} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
endforeach()

foreach(subcommand IN ITEMS gen-metadata-settings gen-metadata gen-settings gen-all sanitise draw learn predict verify
                            gen-gridsearch-settings gridsearch)
  add_test(NAME command.reliability.bad-input.${subcommand}
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/reliability-bad-input.sh $<TARGET_FILE:tovan> ${PROJECT_BINARY_DIR}
                   ${subcommand})
  set_tests_properties(command.reliability.bad-input.${subcommand} PROPERTIES TIMEOUT 600 COST 100)
endforeach()

# JSON files as the commands read them: members named twice, paths holding a NUL; files, JSON and
# data, that never end.
add_test(NAME command.json-files
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/json-files.sh $<TARGET_FILE:tovan> ${PROJECT_BINARY_DIR}
                 ${CMAKE_CURRENT_SOURCE_DIR}/reliability-fixtures)
set_tests_properties(command.json-files PROPERTIES TIMEOUT 120)
