# Lists the suites of a GoogleTest program as CTest entries, one process per
# suite; CTest includes the file plovan_test_suite makes, which calls
# plovan_discover_suites when the program is newer than the last listing.
#
# One process per suite rather than per test: a test program's start alone
# (loading some 90 shared libraries, the application object, fonts) costs a
# quarter of a second of CPU, more than most of its tests. An entry is named
# after its suite and runs it with --gtest_filter=<suite>.*; its output names
# each test and what failed in it. A test named in ALONE (a long one that
# would make its suite's entry the last to end) gets an entry of its own,
# <suite>.<test>, and its suite's entry runs the others. A test named
# DISABLED_ gets an entry of its own, shown as disabled. A suite whose every
# test skipped (a second station's, which runs only as a test's child) ends
# with 77 (tests/common/TestMain.cpp), which the entry reports as skipped.
# A suite named in SHARES as <suite>=<n> (a long one of many tests) is dealt
# out over <n> entries, <suite>.<i>of<n>, by GoogleTest's sharding: each
# test runs in one of them, and CTest runs them side by side.

# plovan_discover_suites(PROGRAM <path> WORKING_DIR <dir> FILTER <gtest filter>
#                        ALONE <suite.test:...> SHARES <suite=n:...> LABEL <label> TIME_LIMIT <seconds>
#                        TIME_PER_TEST <seconds> TIMEOUT <listing seconds> OUTPUT <file>)
# Writes to <file> the add_test calls of every suite of <path> that <filter>
# lets through. An entry may run <TIME_LIMIT> seconds, and <TIME_PER_TEST>
# more for every test past the first.
function(plovan_discover_suites)
  cmake_parse_arguments(ARG "" "PROGRAM;WORKING_DIR;FILTER;ALONE;SHARES;LABEL;TIME_LIMIT;TIME_PER_TEST;TIMEOUT;OUTPUT" "" ${ARGN})
  set(filter_arg "")
  if(ARG_FILTER)
    set(filter_arg "--gtest_filter=${ARG_FILTER}")
  endif()
  execute_process(
    COMMAND "${ARG_PROGRAM}" --gtest_list_tests ${filter_arg}
    WORKING_DIRECTORY "${ARG_WORKING_DIR}"
    TIMEOUT ${ARG_TIMEOUT}
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${ARG_PROGRAM} failed (${result}):\n${listing}")
  endif()

  # The listing: "Suite." (or "Suite/0.  # TypeParam = ...") on a line, then
  # its tests indented by two spaces ("Test" or "Test/0  # GetParam() = ...").
  # The comments go first: a parameter's text may hold what a CMake list
  # cannot (";", "[").
  string(REGEX REPLACE " *#[^\n]*" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  string(REGEX REPLACE "^:+" "" alone "${ARG_ALONE}")
  string(REPLACE ":" ";" alone "${alone}")
  string(REGEX REPLACE "^:+" "" shares "${ARG_SHARES}")
  string(REPLACE ":" ";" shares "${shares}")
  set(script "")
  set(suite "")
  set(count 0)
  set(left_out "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+)\\.$")
      set(next_suite "${CMAKE_MATCH_1}")
      _plovan_suite_entry()
      set(suite "${next_suite}")
      set(count 0)
      set(left_out "")
    elseif(line MATCHES "^  ([^ ]+)$" AND suite)
      set(test "${CMAKE_MATCH_1}")
      list(FIND alone "${suite}.${test}" alone_at)
      if(suite MATCHES "^DISABLED_" OR test MATCHES "^DISABLED_")
        string(APPEND script
          "add_test([==[${suite}.${test}]==] \"${ARG_PROGRAM}\" [==[--gtest_filter=${suite}.${test}]==] --gtest_also_run_disabled_tests)\n"
          "set_tests_properties([==[${suite}.${test}]==] PROPERTIES DISABLED TRUE LABELS ${ARG_LABEL})\n")
      elseif(alone_at GREATER -1)
        _plovan_entry("${suite}.${test}" "${suite}.${test}" ${ARG_TIME_LIMIT})
        string(APPEND left_out ":${suite}.${test}")
      else()
        math(EXPR count "${count} + 1")
      endif()
    endif()
  endforeach()
  _plovan_suite_entry()
  file(WRITE "${ARG_OUTPUT}" "${script}")
endfunction()

# Adds to `script` the entry of `suite` when it has `count` tests to run
# beside those `left_out` (":<suite>.<test>..." when any), or its entries
# when `shares` deals it out.
macro(_plovan_suite_entry)
  if(count GREATER 0)
    set(suite_filter "${suite}.*")
    if(left_out)
      string(SUBSTRING "${left_out}" 1 -1 left_out)
      string(APPEND suite_filter "-${left_out}")
    endif()
    set(suite_shares 1)
    foreach(entry IN LISTS shares)
      if(entry MATCHES "^(.+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL suite)
        set(suite_shares ${CMAKE_MATCH_2})
      endif()
    endforeach()
    if(suite_shares GREATER 1)
      math(EXPR limit "${ARG_TIME_LIMIT} + ((${count} + ${suite_shares} - 1) / ${suite_shares} - 1) * ${ARG_TIME_PER_TEST}")
      math(EXPR last "${suite_shares} - 1")
      foreach(share RANGE ${last})
        math(EXPR number "${share} + 1")
        _plovan_entry("${suite}.${number}of${suite_shares}" "${suite_filter}" ${limit})
        string(APPEND script
          "set_tests_properties([==[${suite}.${number}of${suite_shares}]==] PROPERTIES "
          "ENVIRONMENT \"GTEST_TOTAL_SHARDS=${suite_shares};GTEST_SHARD_INDEX=${share}\")\n")
      endforeach()
    else()
      math(EXPR limit "${ARG_TIME_LIMIT} + (${count} - 1) * ${ARG_TIME_PER_TEST}")
      _plovan_entry("${suite}" "${suite_filter}" ${limit})
    endif()
  endif()
endmacro()

# Adds to `script` the entry `name` that runs the tests `filter` lets through.
macro(_plovan_entry name filter limit)
  string(APPEND script
    "add_test([==[${name}]==] \"${ARG_PROGRAM}\" [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY \"${ARG_WORKING_DIR}\" "
    "TIMEOUT ${limit} LABELS ${ARG_LABEL} SKIP_RETURN_CODE 77)\n")
endmacro()
