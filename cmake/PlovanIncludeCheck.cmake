# Run by plovan_check_rooms at build time (cmake -P) for the room TARGET in the
# folder ROOM. Fails when one of SOURCES ("|"-separated) includes a header of
# the tree (a path from a folder of SOURCE_ROOT) whose room is neither ROOM nor
# one of the ALLOW folders, or another room's own header (*_p.h); writes STAMP
# otherwise. A header (*.h) belongs to the room of its folder, so a header in
# a folder that is no room is refused everywhere; another included file (the
# tables of controls/*.def) belongs to the nearest of the ROOMS folders above
# it.
cmake_policy(VERSION 3.25)
string(REPLACE "|" ";" sources "${SOURCES}")
string(REPLACE "|" ";" allowed "${ALLOW}")
string(REPLACE "|" ";" rooms "${ROOMS}")
list(APPEND allowed "${ROOM}")
set(found "")
foreach(source IN LISTS sources)
  if(NOT source MATCHES "\\.(cpp|h)$")
    continue()
  endif()
  # One list item per line, each read whole: CMake's list splitting keeps
  # the text between an open [ and its ] as one item and takes a \ for an
  # escape of the separator after it, so brackets, backslashes and
  # semicolons (none of which an include line needs) are made plain first.
  file(READ "${source}" content)
  string(REGEX REPLACE "[][;\\]" "_" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
      continue()
    endif()
    set(header "${CMAKE_MATCH_1}")
    if(NOT header MATCHES "^([^/]+)/")
      continue()
    endif()
    if(NOT IS_DIRECTORY "${SOURCE_ROOT}/${CMAKE_MATCH_1}")
      continue()
    endif()
    get_filename_component(folder "${header}" DIRECTORY)
    while(NOT header MATCHES "\\.h$" AND folder AND NOT folder IN_LIST rooms)
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
    if(NOT folder IN_LIST allowed)
      string(APPEND found "\n  ${source}:${number}: ${header} (${folder}/ is not a room that ${TARGET} links)")
    elseif(header MATCHES "_p\\.h$" AND NOT folder STREQUAL ROOM)
      string(APPEND found "\n  ${source}:${number}: ${header} (a header of ${folder}/'s own)")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "${TARGET} (${ROOM}/) includes headers of rooms it may not use:${found}")
endif()
file(TOUCH "${STAMP}")
