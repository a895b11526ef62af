# Installs the library for other programs to build on: libquarn.a,
# libquarn.so (with its soname link), the public headers, a CMake package
# (find_package(quarn) gives quarn::quarn, the shared library where it was
# built, else the static one, and quarn::quarn_static) and a pkg-config
# file.
include(CMakePackageConfigHelpers)

set(quarn_library_targets quarn_static)
if(TARGET quarn_shared)
  list(APPEND quarn_library_targets quarn_shared)
endif()
install(TARGETS ${quarn_library_targets} EXPORT quarnTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_SKIP
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET quarn_shared)
  install(TARGETS quarn_shared LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_ONLY)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/quarn DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(quarn_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/quarn)
install(EXPORT quarnTargets NAMESPACE quarn:: DESTINATION ${quarn_cmake_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/quarnConfig.cmake.in
  ${PROJECT_BINARY_DIR}/quarnConfig.cmake INSTALL_DESTINATION ${quarn_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/quarnConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/quarnConfig.cmake ${PROJECT_BINARY_DIR}/quarnConfigVersion.cmake
  DESTINATION ${quarn_cmake_dir})

# A static link needs the C++ runtime and threads beside libquarn.a. The
# prefix is found from the file's own place, so that an install anywhere
# (cmake --install --prefix) finds itself.
file(RELATIVE_PATH quarn_pc_to_prefix "/p/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/p")
string(REGEX REPLACE "/$" "" quarn_pc_to_prefix "${quarn_pc_to_prefix}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/quarn.pc.in ${PROJECT_BINARY_DIR}/quarn.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/quarn.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
