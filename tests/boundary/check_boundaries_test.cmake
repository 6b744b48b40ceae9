# check_boundaries_test.cmake: runs check_boundaries.cmake over the small tree
# of fixtures/ and its table, and fails unless it fails naming each bad line
# (and only those): a private header from another folder, a library header
# by its path, a name that is no header, the guard macro outside, and an
# edge the table lacks. The good lines beside them (an allowed edge, the
# private header in its folder and from the file the table names) pass.
# Run as: cmake -P check_boundaries_test.cmake
cmake_minimum_required(VERSION 3.25)
set(here ${CMAKE_CURRENT_LIST_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${here}/fixtures/tree -DEDGES=${here}/fixtures/edges.txt
          -DMIN_FILES=8 -P ${here}/check_boundaries.cmake
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REGEX REPLACE "\n +" " " output "${output}")  # CMake wraps long messages
set(expected
  "library/high/bad.cpp:1: LOW_SECRET, the guard of library/low/secret.h"
  "library/high/bad.cpp:2: library/high -> library/low/secret.h (a private header)"
  "library/high/bad.cpp:3: include \"low.h\", not \"library/low/low.h\""
  "library/high/bad.cpp:4: \"missing.h\" is no header of the tree"
  "tools/app/main.cpp:4: tools/app -> library/low (low.h)")
set(failures "")
if(result EQUAL 0)
  list(APPEND failures "the check passed")
endif()
foreach(message ${expected})
  string(FIND "${output}" "${message}" at)
  if(at EQUAL -1)
    list(APPEND failures "missing: ${message}")
  endif()
endforeach()
foreach(good library/high/high.cpp library/low/low.cpp tests/low/low_test.cpp "bad.cpp:5" "main.cpp:2")
  string(FIND "${output}" "${good}" at)
  if(NOT at EQUAL -1)
    list(APPEND failures "reported, though allowed: ${good}")
  endif()
endforeach()
string(REGEX MATCHALL "\\.cpp:[0-9]+:" reported "${output}")
list(LENGTH reported count)
list(LENGTH expected wanted)
if(NOT count EQUAL wanted)
  list(APPEND failures "${count} lines reported, ${wanted} expected")
endif()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${text}\nthe check said:\n${output}")
endif()
message(STATUS "the check names each of the ${wanted} bad lines of the fixture tree")
