# Tree growing bounded by the data at the largest max-depth: splits that move no row, random
# retries that cannot split, ranges that overflow and infinite cells (growth-bounds.sh).
foreach(case IN ITEMS empty-side-split random-retries overflowing-range infinite-cells)
  add_test(NAME command.growth-bounds.${case}
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/growth-bounds.sh $<TARGET_FILE:tovan> ${PROJECT_BINARY_DIR}
                   ${PROJECT_SOURCE_DIR}/examples ${case})
  set_tests_properties(command.growth-bounds.${case} PROPERTIES TIMEOUT 300)
endforeach()
