# draw: the statistics display, without time stamps.
set(draw_fixture ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/draw)

# The whole display, to the character and without time stamps: the last lines of the output
# (after the banner) are the expected display.
add_test(NAME command.draw-exact-display
         COMMAND bash -o pipefail -c
                 "\"$0\" draw \"$1/feature-stats.json\" | tail -n \"$(wc -l < \"$1/expected-display.txt\")\" | diff - \"$1/expected-display.txt\""
                 $<TARGET_FILE:tovan> ${draw_fixture}
         WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
set_tests_properties(command.draw-exact-display PROPERTIES TIMEOUT 60)

tovan_command_test(draw-missing-file STATUS 1
  EXPECT "Could not open file: missing.json"
  ARGS draw missing.json)
