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
  configure_file(\"${CMAKE_CURRENT_LIST_DIR}/tintrel.pc.in\" \"${CMAKE_BINARY_DIR}/packaging/tintrel.pc\" @ONLY)")
install(FILES ${CMAKE_BINARY_DIR}/packaging/tintrel.pc DESTINATION ${TINTREL_PC_DIR})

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
