# Read by scripts/sanitize.sh (as CMAKE_PROJECT_INCLUDE) for its clang build
# with the address and undefined-behaviour sanitizers; the normal builds never
# read it. Two things clang needs there that GCC does not:
# - qpdf's JSON.hh holds a vector of the class it is defining, which clang
#   rejects in C++20 against libstdc++ 12: the units that include qpdf are
#   compiled as C++17 (they use nothing newer), wherever a target takes them
#   from (the test programs gather theirs from the room folders below them).
# - clang leaves the sanitizer runtime out of shared libraries: the plug-ins,
#   the companion library and the test plug-ins leave its symbols to the
#   program that loads them, so their "no undefined symbols" check is lifted.
# And one thing that makes it cheaper: each target parses the headers nearly
# every unit reads (cmake/SanitizerPrecompiled.h: the standard library, Qt's
# common classes, GoogleTest in the test code) once, into a precompiled
# header. Unit by unit, clang spends most of a small unit's time on those
# headers: twelve units picked at random took 122 CPU seconds without the
# precompiled header and 54 with it (a test of 46 lines 12.4 and 3.2), and
# the header costs some 12 seconds once per target. A unit with options or
# definitions of its own (qpdf's C++17, the test support's folders) parses
# them itself, as the precompiled header holds the target's; so does a target
# of a single unit, where the header would cost more than it saves. The time
# stamp is left out of the precompiled header so that ccache can keep what
# uses it.

function(plovan_sanitizer_adjust_target target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    set_property(TARGET ${target} APPEND PROPERTY LINK_OPTIONS -Wl,-z,undefs)
  endif()
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(precompiled 0)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
    file(READ ${source} text)
    string(FIND "${text}" "#include <qpdf/" at)
    if(at GREATER -1)
      set_source_files_properties(${source} DIRECTORY ${source_dir} PROPERTIES COMPILE_OPTIONS -std=c++17)
    endif()
    get_source_file_property(options ${source} DIRECTORY ${source_dir} COMPILE_OPTIONS)
    get_source_file_property(definitions ${source} DIRECTORY ${source_dir} COMPILE_DEFINITIONS)
    if(options OR definitions)
      set_source_files_properties(${source} DIRECTORY ${source_dir} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    else()
      math(EXPR precompiled "${precompiled} + 1")
    endif()
  endforeach()
  if(precompiled GREATER 1)
    target_precompile_headers(${target} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/SanitizerPrecompiled.h>")
    target_compile_options(${target} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
  endif()
endfunction()

function(plovan_sanitizer_adjust_directory dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    plovan_sanitizer_adjust_target(${target})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    plovan_sanitizer_adjust_directory(${sub})
  endforeach()
endfunction()

function(plovan_sanitizer_adjust)
  plovan_sanitizer_adjust_directory(${CMAKE_SOURCE_DIR})
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL plovan_sanitizer_adjust)
