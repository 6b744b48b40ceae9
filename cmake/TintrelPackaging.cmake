# What C and C++ clients find once Tintrel is installed: tintrel.pc for
# pkg-config and the package for find_package(Tintrel).
# tintrel.pc is written when it is installed, with the prefix of that
# install (`cmake --install --prefix DIR`, or /usr in the .deb); the CMake
# package finds its paths relative to where it lies.
include(CMakePackageConfigHelpers)

if(WIN32)
  set(TINTREL_LIBRARY_DIR ${CMAKE_INSTALL_BINDIR})
  set(TINTREL_LIBRARY_FILE Tintrel.dll)
else()
  set(TINTREL_LIBRARY_DIR ${CMAKE_INSTALL_LIBDIR})
  set(TINTREL_LIBRARY_FILE libtintrel.so)
endif()

set(TINTREL_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(TINTREL_PC_LIBS "")
if(CMAKE_DL_LIBS)
  set(TINTREL_PC_LIBS "-l${CMAKE_DL_LIBS}")
endif()
install(CODE "
  set(TINTREL_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(CMAKE_INSTALL_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(CMAKE_INSTALL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(TINTREL_LIBRARY_DIR \"${TINTREL_LIBRARY_DIR}\")
  set(TINTREL_LIBRARY_FILE \"${TINTREL_LIBRARY_FILE}\")
  set(TINTREL_PC_LIBS \"${TINTREL_PC_LIBS}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(pc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TINTREL_PC_DIR}/tintrel.pc\")
  message(STATUS \"Installing: \${pc}\")
  configure_file(\"${CMAKE_CURRENT_LIST_DIR}/tintrel.pc.in\" \"\${pc}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${pc}\")")

set(TINTREL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tintrel)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TintrelConfig.cmake.in
  ${CMAKE_BINARY_DIR}/packaging/TintrelConfig.cmake
  INSTALL_DESTINATION ${TINTREL_CMAKE_DIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_DATADIR TINTREL_LIBRARY_DIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/packaging/TintrelConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/packaging/TintrelConfig.cmake
              ${CMAKE_BINARY_DIR}/packaging/TintrelConfigVersion.cmake
        DESTINATION ${TINTREL_CMAKE_DIR})

# The Debian package: `cpack -G DEB` in the build directory writes
# tintrel_VERSION_ARCH.deb, everything above under /usr, its dependencies
# from dpkg-shlibdeps.
if(NOT WIN32)
  if(NOT CMAKE_INSTALL_LIBDIR STREQUAL "lib")
    # The tools look for the library in bin/../lib/.
    message(WARNING "CMAKE_INSTALL_LIBDIR is ${CMAKE_INSTALL_LIBDIR}: the packaged tools will not "
                    "find the library; configure with -DCMAKE_INSTALL_LIBDIR=lib to package")
  endif()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME tintrel)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(TINTREL_DEB_MAINTAINER "The Tintrel developers <tintrel@tintrel.invalid>"
      CACHE STRING "The Maintainer field of the .deb")
  set(CPACK_PACKAGE_CONTACT "${TINTREL_DEB_MAINTAINER}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "syntax colouring library and tools")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tintrel colours text by its syntax, after a base of patterns, blocks and
keywords for dozens of languages. The package holds the library,
tintweb (HTML and ANSI pages), tintshow (a console viewer), tinthost (a
substitute editor host for the library's plug-in), the syntax base, and the
header, pkg-config and CMake files for clients.")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION text)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The library in /usr/lib: the loader cache is refreshed by dpkg's ldconfig
  # trigger, not by calls in the maintainer scripts.
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers
      ${CMAKE_CURRENT_LIST_DIR}/debian/postinst ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_SET_DESTDIR ON)
  set(CPACK_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_TINTREL_DEBIAN_DIR ${CMAKE_CURRENT_LIST_DIR}/debian)
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianFinish.cmake)
  set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
  include(CPack)
endif()
