# Run by plovan_check_rooms at build time (cmake -P) for the room TARGET in the
# folder ROOM. Fails when one of SOURCES ("|"-separated) includes a header of
# the tree (a file under SOURCE_ROOT) whose room is neither ROOM nor one of
# the ALLOW folders, or another room's own header (*_p.h); writes STAMP
# otherwise. A header (*.h) belongs to the room of its folder, so a header in
# a folder that is no room is refused everywhere; another included file (the
# tables of controls/*.def) belongs to the nearest of the ROOMS folders above
# it. The CLOSED folders are rooms open only to the rooms they name
# (plovan_room_open_to), which do not name TARGET: a refusal says so.
# Each include is judged by the file the compiler takes for it, however it is
# written: a quoted include is looked for first beside the including file,
# then, like one in angle brackets, from SOURCE_ROOT (the tree's include
# folder). "db/TableCursor_p.h" in platform/Scanner.cpp is therefore
# platform/db's own header, as is "../db/TableCursor_p.h" in
# platform/x/Unit.cpp. An include found in neither place that starts with a
# folder of the tree is a header the build makes for that folder
# (platform/RuntimeLibraries.h) and is judged by its name; any other is no
# file of the tree (Qt's, moc's) and is let through.
cmake_policy(VERSION 3.25)

# The file under SOURCE_ROOT that `source`'s include of `header` (`quoted`:
# written in double quotes) names, relative to SOURCE_ROOT; empty when it
# names no file of the tree.
function(included_file out source quoted header)
  set(bases "${SOURCE_ROOT}")
  if(quoted)
    get_filename_component(own "${source}" DIRECTORY)
    list(PREPEND bases "${own}")
  endif()
  foreach(base IN LISTS bases)
    cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY "${base}" NORMALIZE OUTPUT_VARIABLE candidate)
    if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
      cmake_path(IS_PREFIX SOURCE_ROOT "${candidate}" NORMALIZE inside)
      if(inside)
        file(RELATIVE_PATH relative "${SOURCE_ROOT}" "${candidate}")
        set(${out} "${relative}" PARENT_SCOPE)
      else()
        set(${out} "" PARENT_SCOPE)
      endif()
      return()
    endif()
  endforeach()
  set(made "")
  if(header MATCHES "^([^/]+)/" AND IS_DIRECTORY "${SOURCE_ROOT}/${CMAKE_MATCH_1}")
    set(made "${header}")
  endif()
  set(${out} "${made}" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" sources "${SOURCES}")
string(REPLACE "|" ";" allowed "${ALLOW}")
string(REPLACE "|" ";" rooms "${ROOMS}")
string(REPLACE "|" ";" closed "${CLOSED}")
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
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
      continue()
    endif()
    set(header "${CMAKE_MATCH_2}")
    string(COMPARE EQUAL "${CMAKE_MATCH_1}" "\"" quoted)
    included_file(file "${source}" ${quoted} "${header}")
    if(NOT file)
      continue()
    endif()
    # The include as written, and the file it names when it is written
    # otherwise.
    set(named "${header}")
    if(NOT file STREQUAL header)
      set(named "${header} = ${file}")
    endif()
    get_filename_component(folder "${file}" DIRECTORY)
    while(NOT file MATCHES "\\.h$" AND folder AND NOT folder IN_LIST rooms)
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
    if(folder IN_LIST closed)
      string(APPEND found
             "\n  ${source}:${number}: ${named} (${folder}/ is open only to the rooms it names, not to ${TARGET})")
    elseif(NOT folder IN_LIST allowed)
      string(APPEND found "\n  ${source}:${number}: ${named} (${folder}/ is not a room that ${TARGET} links)")
    elseif(file MATCHES "_p\\.h$" AND NOT folder STREQUAL ROOM)
      string(APPEND found "\n  ${source}:${number}: ${named} (a header of ${folder}/'s own)")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "${TARGET} (${ROOM}/) includes headers of rooms it may not use:${found}")
endif()
file(TOUCH "${STAMP}")
