# Run at build time (cmake -P) for a room that keeps its units free of
# circles (plovan_subsystem's NO_CIRCLES): fails when the units of the folder
# ROOM under SOURCE_ROOT use one another in a circle, naming the circle and
# the line that makes each of its steps; writes STAMP otherwise. TARGET names
# the room in the message.
#
# A unit is a header/source pair of the folder (Unit.h, Unit.cpp). Unit A
# uses unit B when a file of A includes B's header, however the include is
# written (the file the compiler takes, as PlovanIncludeCheck.cmake finds
# it), or declares B's class ahead ("class B;", "struct B;") to hold or pass
# one without its header. A room without circles has an order in which each
# unit uses only those before it: a window over the parts it owns, the parts
# over what they share, never a part back up to the window that holds it.
cmake_policy(VERSION 3.25)

# The unit of the room that `source`'s include of `header` (`quoted`: written
# in double quotes) names; empty when it names no header of the room.
function(included_unit out source quoted header)
  set(bases "${SOURCE_ROOT}")
  if(quoted)
    get_filename_component(own "${source}" DIRECTORY)
    list(PREPEND bases "${own}")
  endif()
  foreach(base IN LISTS bases)
    cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY "${base}" NORMALIZE OUTPUT_VARIABLE candidate)
    if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
      get_filename_component(folder "${candidate}" DIRECTORY)
      if(folder STREQUAL room_dir AND candidate MATCHES "\\.h$")
        get_filename_component(unit "${candidate}" NAME_WE)
        set(${out} "${unit}" PARENT_SCOPE)
      else()
        set(${out} "" PARENT_SCOPE)
      endif()
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

cmake_path(ABSOLUTE_PATH ROOM BASE_DIRECTORY "${SOURCE_ROOT}" NORMALIZE OUTPUT_VARIABLE room_dir)
string(REGEX REPLACE "/$" "" room_dir "${room_dir}")
file(GLOB files "${room_dir}/*.h" "${room_dir}/*.cpp")
list(SORT files)
set(units "")
foreach(source IN LISTS files)
  get_filename_component(unit "${source}" NAME_WE)
  list(APPEND units "${unit}")
endforeach()
list(REMOVE_DUPLICATES units)

# uses_<A>: the units A uses; why_<A>_<B>: the first line that says so.
foreach(source IN LISTS files)
  get_filename_component(user "${source}" NAME_WE)
  file(RELATIVE_PATH shown "${SOURCE_ROOT}" "${source}")
  # One list item per line, each read whole (see PlovanIncludeCheck.cmake):
  # brackets and backslashes are made plain and semicolons stand in as
  # "<sc>" until they are shown.
  file(READ "${source}" content)
  string(REGEX REPLACE "[][\\]" "_" content "${content}")
  string(REPLACE ";" "<sc>" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    set(used "")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
      string(COMPARE EQUAL "${CMAKE_MATCH_1}" "\"" quoted)
      included_unit(used "${source}" ${quoted} "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^[ \t]*(class|struct)[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*<sc>")
      if(CMAKE_MATCH_2 IN_LIST units)
        set(used "${CMAKE_MATCH_2}")
      endif()
    endif()
    if(used AND NOT used STREQUAL user AND NOT used IN_LIST uses_${user})
      list(APPEND uses_${user} "${used}")
      string(STRIP "${line}" text)
      string(REPLACE "<sc>" ";" text "${text}")
      set(why_${user}_${used} "${shown}:${number}: ${text}")
    endif()
  endforeach()
endforeach()

# Units that use nothing left are taken away until none is: what is left
# lies on a circle or leads into one.
set(left ${units})
set(taken TRUE)
while(taken)
  set(taken FALSE)
  foreach(unit IN LISTS left)
    set(waits FALSE)
    foreach(used IN LISTS uses_${unit})
      if(used IN_LIST left)
        set(waits TRUE)
        break()
      endif()
    endforeach()
    if(NOT waits)
      list(REMOVE_ITEM left "${unit}")
      set(taken TRUE)
    endif()
  endforeach()
endwhile()

if(left)
  # Every unit left uses another one left: walking from the first comes back
  # to a unit already passed, and that stretch is a circle.
  list(GET left 0 unit)
  set(path "${unit}")
  while(TRUE)
    # (A loop's variable is gone after the loop: the unit is kept apart.)
    foreach(used IN LISTS uses_${unit})
      if(used IN_LIST left)
        set(step "${used}")
        break()
      endif()
    endforeach()
    list(FIND path "${step}" at)
    if(at GREATER_EQUAL 0)
      list(SUBLIST path ${at} -1 circle)
      list(APPEND circle "${step}")
      break()
    endif()
    list(APPEND path "${step}")
    set(unit "${step}")
  endwhile()
  list(JOIN circle " -> " named)
  set(steps "")
  list(LENGTH circle length)
  math(EXPR last "${length} - 2")
  foreach(i RANGE ${last})
    math(EXPR next "${i} + 1")
    list(GET circle ${i} from)
    list(GET circle ${next} to)
    string(APPEND steps "\n  ${why_${from}_${to}}")
  endforeach()
  message(FATAL_ERROR "${TARGET} (${ROOM}/): its units use each other in a circle: ${named}${steps}\n"
                      "Give the unit that calls back up a small interface of what it asks, implemented above it.")
endif()
file(TOUCH "${STAMP}")
