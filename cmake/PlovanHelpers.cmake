# Most of a unit's compile time goes into the headers it includes (Qt Core
# alone is some 100 000 lines in C++20), so each library and test program
# compiles its units in batches, one compiler run per batch (unity build).
# The units of a batch share one translation unit: names in anonymous
# namespaces, static functions and file-level using-directives must not clash
# with those of other units of the same target. Configure with
# -DPLOVAN_UNITY_BUILD=OFF to compile unit by unit.
# Inside a batch a unit's own file is no longer the main file, so GCC takes a
# class of the unit that holds a type of its anonymous namespace for one of a
# header (-Wsubobject-linkage): a warning about the batching, not the code.
#
# Precompiled headers were measured on top of the batches and left out: a
# precompiled Qt Widgets + GoogleTest header costs some 18 s of CPU per target
# and saves 1 to 2 s per batch, as a batch parses the common headers only once.
option(PLOVAN_UNITY_BUILD "Compile the units of each target in batches" ON)
set(PLOVAN_UNITY_BATCH_SIZE 8 CACHE STRING "Units per batch of a unity build")
function(plovan_unity_build target)
  if(PLOVAN_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON
      UNITY_BUILD_BATCH_SIZE ${PLOVAN_UNITY_BATCH_SIZE})
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Test code is compiled without optimisation: it runs little of its own and
# the optimiser would double its compile time. Its debug information is line
# tables only (-g1): enough for a failing test's backtrace and for breakpoints
# by line, at a quarter less compile time and half the object size. The
# libraries it tests keep the build type's optimisation and full debug
# information.
function(plovan_test_code target)
  target_compile_options(${target} PRIVATE -O0 -g1)
  plovan_unity_build(${target})
endfunction()

# plovan_subsystem(<target> [NO_CIRCLES] [LINKS ...])
# A static library of every .cpp in the calling folder (one header/source pair
# per unit): a room. Headers are included as "<folder>/<Unit>.h" from the
# source root; which of them a room may include, plovan_room says. With
# NO_CIRCLES the build fails when the room's units use one another in a
# circle (PlovanCircleCheck.cmake), naming it and the line of each step.
function(plovan_subsystem target)
  cmake_parse_arguments(ARG "NO_CIRCLES" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LINKS})
  plovan_unity_build(${target})
  plovan_room(${target})
  if(ARG_NO_CIRCLES)
    file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_circles.stamp)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DTARGET=${target} -DROOM=${dir} -DSOURCE_ROOT=${PROJECT_SOURCE_DIR}
              -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/PlovanCircleCheck.cmake
      DEPENDS ${sources} ${headers} ${PROJECT_SOURCE_DIR}/cmake/PlovanCircleCheck.cmake
      COMMENT "Checking that the units of ${target} use each other in no circle"
      VERBATIM)
    add_custom_target(${target}_circle_check DEPENDS ${stamp})
    add_dependencies(${target} ${target}_circle_check)
  endif()
endfunction()

# plovan_room(<target> [<folder>])
# Makes the calling folder (or <folder>, from the source root) a room whose
# sources are <target>'s. A room may
# include the headers of its own folder and of the rooms it links, directly
# or through the libraries it links, and nothing else of the tree: a new
# folder is refused everywhere until a room links it. A header named *_p.h
# is the room's own: no other room includes it. plovan_check_rooms, called
# once every folder has joined, adds the check to each room's build.
function(plovan_room target)
  file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGC GREATER 1)
    set(dir ${ARGV1})
  endif()
  set_target_properties(${target} PROPERTIES PLOVAN_ROOM_DIR "${dir}")
  set_property(GLOBAL APPEND PROPERTY PLOVAN_ROOMS ${target})
endfunction()

# plovan_room_open_to(<target> <room>...)
# Opens the room of <target> to the rooms named only: a room not named is
# refused its headers even when it links <target> (through another room it
# links, say), and so is every room added later until someone names it. For
# what one kind of room may reach and another may not, whatever the links
# between them say: the windows' deal cursor (core/shown) is the windows'
# rooms' and no run's.
function(plovan_room_open_to target)
  set_target_properties(${target} PROPERTIES PLOVAN_ROOM_OPEN_TO "${ARGN}")
endfunction()

# plovan_closed_rooms(<out> <target>)
# The folders of the rooms open only to rooms named (plovan_room_open_to)
# that do not name <target>: its includes of them are refused.
function(plovan_closed_rooms out target)
  get_property(rooms GLOBAL PROPERTY PLOVAN_ROOMS)
  set(closed "")
  foreach(other IN LISTS rooms)
    get_target_property(open_to ${other} PLOVAN_ROOM_OPEN_TO)
    if(open_to AND NOT target IN_LIST open_to AND NOT other STREQUAL target)
      get_target_property(other_dir ${other} PLOVAN_ROOM_DIR)
      list(APPEND closed ${other_dir})
    endif()
  endforeach()
  set(${out} ${closed} PARENT_SCOPE)
endfunction()

# The folders of the rooms <target> reaches through the libraries it links.
function(plovan_reached_rooms out target)
  set(seen "")
  set(pending ${target})
  set(dirs "")
  while(pending)
    list(POP_FRONT pending current)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" current "${current}")
    if(current MATCHES "^::@" OR NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(dir ${current} PLOVAN_ROOM_DIR)
    if(dir)
      list(APPEND dirs ${dir})
    endif()
    get_target_property(type ${current} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${current} LINK_LIBRARIES)
      if(links)
        list(APPEND pending ${links})
      endif()
    endif()
    get_target_property(interface_links ${current} INTERFACE_LINK_LIBRARIES)
    if(interface_links)
      list(APPEND pending ${interface_links})
    endif()
  endwhile()
  list(REMOVE_DUPLICATES dirs)
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

# Adds to every room's build the check that it includes only what it may
# (PlovanIncludeCheck.cmake): a forbidden include fails the build, naming the
# file and line.
# The targets that compile sources of the program's tree (not the tests'
# and benchmarks') in <dir> and the folders below it.
function(plovan_tree_targets out dir)
  set(found "")
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${subdir})
    if(relative MATCHES "^(tests|bench)(/|$)")
      continue()
    endif()
    plovan_tree_targets(below ${subdir})
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(plovan_check_rooms)
  get_property(rooms GLOBAL PROPERTY PLOVAN_ROOMS)
  # Every target of the tree is a room: one left out would include anything.
  plovan_tree_targets(tree_targets ${PROJECT_SOURCE_DIR})
  foreach(target IN LISTS tree_targets)
    if(NOT target IN_LIST rooms)
      message(FATAL_ERROR "${target} is not a room: give it plovan_room() so that its includes are checked")
    endif()
  endforeach()
  set(all_dirs "")
  foreach(room IN LISTS rooms)
    get_target_property(dir ${room} PLOVAN_ROOM_DIR)
    list(APPEND all_dirs ${dir})
  endforeach()
  list(JOIN all_dirs "|" rooms_arg)
  foreach(room IN LISTS rooms)
    get_target_property(dir ${room} PLOVAN_ROOM_DIR)
    get_target_property(sources ${room} SOURCES)
    get_target_property(source_dir ${room} SOURCE_DIR)
    list(TRANSFORM sources PREPEND ${source_dir}/ REGEX "^[^/]")
    plovan_reached_rooms(allowed ${room})
    plovan_closed_rooms(closed ${room})
    if(closed)
      list(REMOVE_ITEM allowed ${closed})
    endif()
    list(JOIN sources "|" source_arg)
    list(JOIN allowed "|" allow_arg)
    list(JOIN closed "|" closed_arg)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/room_checks/${room}.stamp)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DTARGET=${room} -DROOM=${dir} -DSOURCES=${source_arg}
              -DALLOW=${allow_arg} -DCLOSED=${closed_arg} -DSOURCE_ROOT=${PROJECT_SOURCE_DIR}
              -DROOMS=${rooms_arg} -DSTAMP=${stamp}
              -P ${PROJECT_SOURCE_DIR}/cmake/PlovanIncludeCheck.cmake
      DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/PlovanIncludeCheck.cmake
      COMMENT "Checking the includes of ${room}"
      VERBATIM)
    add_custom_target(${room}_include_check DEPENDS ${stamp})
    add_dependencies(${room} ${room}_include_check)
  endforeach()
endfunction()

# How many times longer than in the plain build a test may run before it is
# stopped: a build that runs everything slower (the sanitizer run) raises it;
# the tests' own waits are bound to events and need no change.
set(PLOVAN_TEST_TIME_FACTOR 1 CACHE STRING "Factor on every test's time limit")
function(plovan_test_time_limit out seconds)
  math(EXPR limit "${seconds} * ${PLOVAN_TEST_TIME_FACTOR}")
  set(${out} ${limit} PARENT_SCOPE)
endfunction()

# plovan_test_suite(<name> [LINKS ...])
# One GoogleTest executable of every .cpp in the calling folder, run headless.
# Each suite becomes a CTest entry of its own (cmake/PlovanTestDiscovery.cmake),
# listed when CTest runs, labelled with the program's name
# (`ctest -L '^shell_tests$'`); one test alone runs as
# `<program> --gtest_filter=<suite>.<test>`. The suites a CTest entry of their
# own runs elsewhere (e.g. on a virtual display) are left out of the list: the
# program's PLOVAN_RUN_ELSEWHERE property, a GoogleTest filter of excluded
# suites (see plovan_test_runs_elsewhere). An entry may run five minutes and
# half a minute more for each test past its first.
function(plovan_test_suite name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE plovan_testing ${ARG_LINKS})
  plovan_test_code(${name})
  plovan_test_time_limit(discovery 60)
  plovan_test_time_limit(limit 300)
  plovan_test_time_limit(per_test 30)
  set(program "$<TARGET_FILE:${name}>")
  set(listing "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  set(discovery_script "${PROJECT_SOURCE_DIR}/cmake/PlovanTestDiscovery.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"if(EXISTS \"${program}\")
  if(NOT EXISTS \"${listing}\" OR
     NOT \"${listing}\" IS_NEWER_THAN \"${program}\" OR
     NOT \"${listing}\" IS_NEWER_THAN \"${discovery_script}\" OR
     NOT \"${listing}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    include(\"${discovery_script}\")
    plovan_discover_suites(PROGRAM [==[${program}]==] WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==]
      FILTER [==[$<TARGET_PROPERTY:${name},PLOVAN_RUN_ELSEWHERE>]==]
      ALONE [==[$<TARGET_PROPERTY:${name},PLOVAN_TESTS_ALONE>]==]
      SHARES [==[$<TARGET_PROPERTY:${name},PLOVAN_SUITE_SHARES>]==] LABEL ${name}
      TIME_LIMIT ${limit} TIME_PER_TEST ${per_test} TIMEOUT ${discovery} OUTPUT [==[${listing}]==])
  endif()
  include(\"${listing}\")
else()
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# plovan_test_alone(<program> <suite>.<test>...)
# Gives each named test of <program> a CTest entry of its own,
# <suite>.<test>, outside its suite's: a test long enough to make its suite's
# entry end last at -j8.
function(plovan_test_alone program)
  foreach(test IN LISTS ARGN)
    set_property(TARGET ${program} APPEND_STRING PROPERTY PLOVAN_TESTS_ALONE ":${test}")
  endforeach()
endfunction()

# plovan_test_shares(<program> <suite> <n>)
# Deals the tests of <suite> of <program> out over <n> CTest entries,
# <suite>.<i>of<n>, run side by side: a suite of many tests long enough to
# make its entry end last at -j8.
function(plovan_test_shares program suite shares)
  set_property(TARGET ${program} APPEND_STRING PROPERTY PLOVAN_SUITE_SHARES ":${suite}=${shares}")
endfunction()

# plovan_test_runs_elsewhere(<program> <suite>)
# Takes <suite> of test program <program> out of its headless listing, once
# the caller has added the CTest entry that runs it: each test runs once.
function(plovan_test_runs_elsewhere program suite)
  get_target_property(filter ${program} PLOVAN_RUN_ELSEWHERE)
  if(NOT filter)
    set(filter "-${suite}.*")
  else()
    string(APPEND filter ":${suite}.*")
  endif()
  set_target_properties(${program} PROPERTIES PLOVAN_RUN_ELSEWHERE "${filter}")
endfunction()
