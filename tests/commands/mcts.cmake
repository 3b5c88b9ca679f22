# MctsForest under a memory limit (mcts-memory-limit.sh): fewer trees at once, one line saying so.
add_test(NAME command.mcts.memory-limit
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/mcts-memory-limit.sh $<TARGET_FILE:tovan> ${PROJECT_BINARY_DIR})
set_tests_properties(command.mcts.memory-limit PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
