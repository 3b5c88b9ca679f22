# Members of the files a user writes that tovan does not read are named, in every kind of file and
# by every command that reads one; tovan's own files name nothing.
add_test(NAME command.unread-members
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/unread-members.sh $<TARGET_FILE:tovan> ${PROJECT_BINARY_DIR}
                 ${PROJECT_SOURCE_DIR}/tests/prep/fixtures)
set_tests_properties(command.unread-members PROPERTIES TIMEOUT 120)
