# One static library per area of src/. Sources are the .cpp files of the area's folder
# (and its sub-folders); headers are included as "<area>/<file>.h" from src/.
function(tovan_area name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
  endforeach()
  string(REPLACE "/" "_" name "${name}")
  set(target tovan_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One GoogleTest runner per area of tests/. The runner's main lives in tests/support.
# WITH_FAMILIES: the runner calls the start-up list that registers every learner family.
# TSAN <gtest filter>: scripts/test also runs these tests of the runner under ThreadSanitizer (the
# tests of parallel code); tests/CMakeLists.txt writes every runner's filter to tsan-runs.txt.
function(tovan_test_area name)
  cmake_parse_arguments(ARG "WITH_FAMILIES" "TSAN" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(target tests_${name})
  add_executable(${target} ${sources})
  # A runner's test files are compiled up to twelve at a time in one unit: they share the same
  # heavy headers (the standard library, oneTBB, GoogleTest) and the same instantiations, which
  # then compile once per unit instead of once per file. Test helpers in different files of one
  # runner therefore need different names. (The library's files stay one unit each: every one is
  # a random-number module of its own.)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
  if(ARG_WITH_FAMILIES)
    target_link_libraries(${target} PRIVATE tovan_testmain_families ${ARG_DEPS})
  else()
    target_link_libraries(${target} PRIVATE tovan_testmain ${ARG_DEPS})
  endif()
  # Tests run in the build folder, which holds a copy of json-schemata/.
  gtest_discover_tests(${target} WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
                       DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 300)
  if(DEFINED ARG_TSAN)
    file(RELATIVE_PATH runner ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/${target})
    set_property(GLOBAL APPEND PROPERTY TOVAN_TSAN_RUNS "${runner} ${ARG_TSAN}")
  endif()
endfunction()

# A learner family's library: an area whose library the start-up list (src/families) links.
function(tovan_family name)
  tovan_area(${name} ${ARGN})
  string(REPLACE "/" "_" target "tovan_${name}")
  set_property(GLOBAL APPEND PROPERTY TOVAN_FAMILY_LIBRARIES ${target})
endfunction()

# The family folders below src/<parent>/ (those holding a CMakeLists.txt), as area names
# "<parent>/<folder>" in name order; EXCEPT lists folders that are not families.
function(tovan_family_folders out parent)
  cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
  file(GLOB children CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}/src/${parent} ${PROJECT_SOURCE_DIR}/src/${parent}/*)
  list(SORT children)
  set(areas "")
  foreach(child IN LISTS children)
    if(child IN_LIST ARG_EXCEPT)
      continue()
    endif()
    if(EXISTS ${PROJECT_SOURCE_DIR}/src/${parent}/${child}/CMakeLists.txt)
      list(APPEND areas ${parent}/${child})
    endif()
  endforeach()
  set(${out} ${areas} PARENT_SCOPE)
endfunction()
