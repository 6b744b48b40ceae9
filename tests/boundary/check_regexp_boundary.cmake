# check_regexp_boundary.cmake: fails when code outside the pattern engine
# reaches into its internals. library/regexp/regexp_internal.h (the program
# tree, the node kinds, the matcher's state) is for library/regexp and the
# pattern engine's own test suites; the rest of the library, the plug-in, the
# tools, the host and the benchmarks see library/regexp/regexp.h only.
# Run as: cmake -DSOURCE_DIR=<tree> -P check_regexp_boundary.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not set")
endif()
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/library/*.h ${SOURCE_DIR}/library/*.cpp ${SOURCE_DIR}/library/*.c
  ${SOURCE_DIR}/plugin/*.h ${SOURCE_DIR}/plugin/*.cpp
  ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp
  ${SOURCE_DIR}/host/*.h ${SOURCE_DIR}/host/*.cpp
  ${SOURCE_DIR}/include/*.h
  ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp
  ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp)
set(breaches "")
set(checked 0)
foreach(path ${sources})
  if(path MATCHES "^library/regexp/" OR path MATCHES "^tests/regexp/" OR path STREQUAL "tests/syntax/lint_test.cpp")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS ${SOURCE_DIR}/${path} lines REGEX "regexp_internal\\.h|TINTREL_REGEXP_INTERNALS")
  if(lines)
    list(APPEND breaches "${path}: ${lines}")
  endif()
endforeach()
file(STRINGS ${SOURCE_DIR}/library/CMakeLists.txt defines REGEX "TINTREL_REGEXP_INTERNALS")
foreach(line ${defines})
  if(NOT line MATCHES "tintrel_regexp PRIVATE" AND NOT line MATCHES "^#")
    list(APPEND breaches "library/CMakeLists.txt: ${line}")
  endif()
endforeach()
if(checked LESS 50)
  message(FATAL_ERROR "only ${checked} files checked below ${SOURCE_DIR}: wrong tree?")
endif()
if(breaches)
  list(JOIN breaches "\n  " text)
  message(FATAL_ERROR "pattern engine internals used outside library/regexp:\n  ${text}")
endif()
message(STATUS "regexp boundary holds in ${checked} files")
