# Run as a test (cmake -P): lists every pump of the event loop in the C++
# sources under SOURCE_ROOT's FOLDERS ("|"-separated) and fails unless each
# says why it is there. A pump is a call of processEvents or of
# plat::pumpEventsHoldingInput; the comment line right above it must begin
# "// Pump: " and give the reason, and a processEvents call must keep the
# clerk's input out (QEventLoop::ExcludeUserInputEvents). The window
# thread's one way to wait is plat::runOffThread (plat::OffThread.h): a pump
# is the exception, and each says why. Where a pump runs is the running
# program's to check: the pump guard (plat::setPumpGuard) stops a debug
# build and every test program where the window thread's events would run
# inside an open transaction.
cmake_policy(VERSION 3.25)

string(REPLACE "|" ";" folders "${FOLDERS}")
set(kept 0)
set(refused "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE sources "${SOURCE_ROOT}/${folder}/*.cpp" "${SOURCE_ROOT}/${folder}/*.h")
  foreach(source IN LISTS sources)
    # Most files hold no pump: only those that name one are read line by line.
    file(STRINGS "${source}" named REGEX "processEvents|pumpEventsHoldingInput")
    if(NOT named)
      continue()
    endif()
    file(RELATIVE_PATH shown "${SOURCE_ROOT}" "${source}")
    # One list item per line, each read whole (see PlovanIncludeCheck.cmake):
    # brackets and backslashes are made plain and semicolons stand in as
    # "<sc>" until they are shown.
    file(READ "${source}" content)
    string(REGEX REPLACE "[][\\]" "_" content "${content}")
    string(REPLACE ";" "<sc>" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(number 0)
    set(block "") # the comment lines right above the line read, joined
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      # The code of the line, its own comment left off.
      string(REGEX REPLACE "//.*$" "" code "${line}")
      if(code MATCHES "(processEvents|pumpEventsHoldingInput)[ \t]*\\("
         AND NOT code MATCHES "^[ \t]*void[ \t]+([A-Za-z_:]+::)?(processEvents|pumpEventsHoldingInput)[ \t]*\\(")
        string(STRIP "${line}" call)
        if(NOT block MATCHES "^Pump: [^ \t]")
          list(APPEND refused "${shown}:${number}: no comment right above beginning \"// Pump: \" says why: ${call}")
        elseif(code MATCHES "processEvents" AND NOT code MATCHES "ExcludeUserInputEvents")
          list(APPEND refused "${shown}:${number}: lets the clerk's input in: ${call}")
        else()
          string(REGEX REPLACE "^Pump: " "" why "${block}")
          string(REPLACE "<sc>" ";" why "${why}")
          message(STATUS "pump ${shown}:${number}: ${why}")
          math(EXPR kept "${kept} + 1")
        endif()
      endif()
      if(line MATCHES "^[ \t]*//[ ]?(.*)$")
        string(STRIP "${block} ${CMAKE_MATCH_1}" block)
      else()
        set(block "")
      endif()
    endforeach()
  endforeach()
endforeach()

if(refused)
  list(JOIN refused "\n" text)
  string(REPLACE "<sc>" ";" text "${text}")
  message(FATAL_ERROR "Pumps that do not say why they are there:\n${text}")
endif()
message(STATUS "${kept} pumps, each saying why")
