# A Debian package of the three programs, their manual pages, and the
# library with its headers and development files (one package):
# `cpack -G DEB` in a build folder (scripts/package.sh does it for the
# release build); for Windows a zip, quarn-VERSION-win64.zip, of the three
# .exe files with the README, the format and the manual pages as text
# (`scripts/package.sh windows`). What goes in is what `cmake --install`
# installs.
set(CPACK_PACKAGE_NAME quarn)
set(CPACK_PACKAGE_VENDOR "quarn developers")
set(CPACK_PACKAGE_CONTACT "quarn developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "compress files for the trip between a PC and a mainframe host")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Three programs share one compressed stream format: quarn, the PC text\n"
    "edition, restores host data as ASCII lines; quarnhost, the host edition,\n"
    "restores PC text as fixed-length EBCDIC records; quarnbin, the binary\n"
    "edition, restores every stream byte for byte. The library libquarn\n"
    "(shared and static, with its C header, a CMake package and a pkg-config\n"
    "file) reads and writes the same streams in-process.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME quarn-${PROJECT_VERSION}-win64)
  find_program(QUARN_GROFF groff)
  mark_as_advanced(QUARN_GROFF)
  if(NOT QUARN_GROFF)
    message(FATAL_ERROR "groff renders the manual pages for Windows: scripts/deps.sh installs it")
  endif()
  set(manual_texts "")
  foreach(page quarn quarnbin quarnhost)
    set(text ${PROJECT_BINARY_DIR}/doc/${page}.txt)
    add_custom_command(
      OUTPUT ${text}
      COMMAND ${CMAKE_COMMAND} -DGROFF=${QUARN_GROFF}
              -DPAGE=${PROJECT_SOURCE_DIR}/docs/man/${page}.1 -DOUTPUT=${text}
              -P ${PROJECT_SOURCE_DIR}/cmake/render_man_page.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page}.1 ${PROJECT_SOURCE_DIR}/cmake/render_man_page.cmake
      COMMENT "Rendering the manual page ${page}(1) as text")
    list(APPEND manual_texts ${text})
  endforeach()
  add_custom_target(manual_texts ALL DEPENDS ${manual_texts})
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/format.md ${manual_texts}
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "quarn developers")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The programs are linked statically and need nothing installed; the
# shared library needs the C and C++ runtimes. dpkg-shlibdeps (from
# dpkg-dev) states them with their versions; without it, by name.
find_program(QUARN_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(QUARN_DPKG_SHLIBDEPS)
if(QUARN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()

include(CPack)
