# GoogleTest for the suites: Debian's libgtest-dev natively, built from
# /usr/src/googletest with the cross compiler in the Windows build.
#
# tintrel_add_test(NAME SOURCES files... [LIBS libs...]) adds one suite, run
# by CTest from build/bin (through Wine in the cross build, see wine-run.sh).

set(TINTREL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")

# Makes GTest::gtest and GTest::gtest_main visible to the whole tree.
function(tintrel_setup_gtest)
  if(TARGET GTest::gtest_main)
    return()
  endif()
  if(CMAKE_CROSSCOMPILING)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(${TINTREL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # Not our code: its warnings must not fail the build.
    foreach(t gtest gtest_main)
      target_compile_options(${t} PRIVATE -w)
      set_target_properties(${t} PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
    endforeach()
    if(NOT TARGET GTest::gtest_main)  # older GoogleTest releases make no aliases
      add_library(GTest::gtest ALIAS gtest)
      add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
  else()
    find_package(GTest REQUIRED GLOBAL)
  endif()
endfunction()

# Programs under test keep their base caches in a scratch directory of the
# build, never in the cache directory of the user running the tests.
# tintrel_test_cache(tests...) gives the tests that setting.
if(CMAKE_CROSSCOMPILING AND WIN32)
  set(TINTREL_TEST_CACHE_DIR "Z:${CMAKE_BINARY_DIR}/test-cache")  # as Wine's programs name it
else()
  set(TINTREL_TEST_CACHE_DIR "${CMAKE_BINARY_DIR}/test-cache")
endif()
function(tintrel_test_cache)
  foreach(t ${ARGN})
    set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT "TINTREL_CACHE_DIR=${TINTREL_TEST_CACHE_DIR}")
  endforeach()
endfunction()

function(tintrel_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  tintrel_setup_gtest()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
  target_compile_definitions(${name} PRIVATE
    TINTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TINTREL_BIN_DIR="${TINTREL_BIN_DIR}")
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${TINTREL_BIN_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  if(CMAKE_CROSSCOMPILING AND WIN32)
    # For suites that start Wine programs of their own (a child tool, reg).
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "WINEPREFIX=${TINTREL_WINEPREFIX};WINEDEBUG=-all")
  endif()
  tintrel_test_cache(${name})
endfunction()
