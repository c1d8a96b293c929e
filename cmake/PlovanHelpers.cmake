include(GoogleTest)

# plovan_subsystem(<target> [LINKS ...])
# A static library of every .cpp in the calling folder (one header/source pair
# per unit). Headers are included as "<folder>/<Unit>.h" from the source root.
function(plovan_subsystem target)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LINKS})
endfunction()

# plovan_test_suite(<name> [LINKS ...])
# One GoogleTest executable of every .cpp in the calling folder, run headless.
# Each test case becomes its own CTest test, listed when CTest runs.
function(plovan_test_suite name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE plovan_testing ${ARG_LINKS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

# plovan_forbid_includes(<target> <path prefix>...)
# Fails the build of <target> while one of its sources includes a header whose
# path starts with one of the prefixes (e.g. "core/forms/"): the layers above
# a library are off limits to it even where only a header would be used.
function(plovan_forbid_includes target)
  get_target_property(sources ${target} SOURCES)
  list(JOIN sources "|" source_arg)
  list(JOIN ARGN "|" forbid_arg)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DTARGET=${target} -DSOURCES=${source_arg}
            -DFORBID=${forbid_arg} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/PlovanIncludeCheck.cmake
    DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/PlovanIncludeCheck.cmake
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_custom_target(${target}_include_check DEPENDS ${stamp})
  add_dependencies(${target} ${target}_include_check)
endfunction()
