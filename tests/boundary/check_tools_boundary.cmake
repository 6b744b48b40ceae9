# check_tools_boundary.cmake: fails when the tools reach past the library's
# function table: a source under tools/ that includes a header of library/,
# or a tools CMakeLists.txt that links one of the library's parts (they load
# the shared library at run time and see include/tintrel.h only).
# Run as: cmake -DSOURCE_DIR=<tree> -P check_tools_boundary.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not set")
endif()
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp ${SOURCE_DIR}/tools/*.c)
file(GLOB_RECURSE lists RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/tools/CMakeLists.txt)
set(breaches "")
list(LENGTH sources checked)
foreach(path ${sources})
  file(STRINGS ${SOURCE_DIR}/${path} lines REGEX "#[ \t]*include[ \t]*[<\"]library/")
  if(lines)
    list(APPEND breaches "${path}: ${lines}")
  endif()
endforeach()
foreach(path ${lists})
  file(STRINGS ${SOURCE_DIR}/${path} lines
       REGEX "target_link_libraries.*(tintrel_(regexp|hrc|base|engine|interface|plugin)|[ (]tintrel[ )])")
  if(lines)
    list(APPEND breaches "${path}: ${lines}")
  endif()
endforeach()
if(checked LESS 10)
  message(FATAL_ERROR "only ${checked} tool sources below ${SOURCE_DIR}: wrong tree?")
endif()
if(breaches)
  list(JOIN breaches "\n  " text)
  message(FATAL_ERROR "the tools use library internals:\n  ${text}")
endif()
message(STATUS "tools boundary holds in ${checked} files")
