# SPDX-License-Identifier: MIT
# What `cmake --install` lays out, and the packages `cpack` makes from it:
# a Debian package on Linux, a zip on Windows. Tests, benchmarks and the
# fuzz target are never installed.

set(RAWSTRETCH_PACKAGE_MAINTAINER "rawstretch developers <rawstretch@example.org>" CACHE STRING
    "The Maintainer field of the Debian package")

if(WIN32)
  # The zip holds the programs and a plain-text README side by side.
  install(TARGETS rawstretch rawhist RUNTIME DESTINATION .)
  configure_file(docs/README-windows.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
          DESTINATION .)
else()
  install(TARGETS rawstretch rawhist RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  foreach(page rawstretch.1 rawhist.1)
    configure_file(docs/${page}.in man/${page} @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/${page}
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  configure_file(docs/changelog.in changelog @ONLY)
  # The licence as a machine-readable Debian copyright file, its text taken
  # from LICENSE (indented one space, blank lines as " .").
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)\n\n" notice "${licence}")
  if(NOT notice)
    message(FATAL_ERROR "rawstretch: no \"Copyright (c) ...\" line in LICENSE")
  endif()
  set(RAWSTRETCH_COPYRIGHT "${CMAKE_MATCH_1}")
  string(FIND "${licence}" "${notice}" at)
  string(LENGTH "${notice}" length)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${licence}" ${at} -1 licence)
  string(REGEX REPLACE "\n+$" "" licence "${licence}")
  string(REPLACE "\n\n" "\n.\n" licence "${licence}")
  string(REPLACE "\n" "\n " RAWSTRETCH_LICENCE_TEXT " ${licence}")
  configure_file(docs/copyright.in copyright @ONLY)
  install(FILES README.md ${CMAKE_CURRENT_BINARY_DIR}/changelog ${CMAKE_CURRENT_BINARY_DIR}/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Debian packages hold manual pages and the changelog compressed, without
  # a time stamp; the DEB generator asks for that (cmake/cpack-options.cmake).
  install(CODE "
    if(RAWSTRETCH_COMPRESS_DOCS)
      set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
      foreach(file ${CMAKE_INSTALL_MANDIR}/man1/rawstretch.1 ${CMAKE_INSTALL_MANDIR}/man1/rawhist.1
                   ${CMAKE_INSTALL_DOCDIR}/changelog)
        execute_process(COMMAND gzip -9nf \"\${root}/\${file}\" COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()")
endif()

set(CPACK_PACKAGE_NAME rawstretch)
set(CPACK_PACKAGE_VENDOR "rawstretch developers")
set(CPACK_PACKAGE_CONTACT "${RAWSTRETCH_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "linear contrast stretch of raw 8-bit images")
set(CPACK_PACKAGE_DESCRIPTION
    "rawstretch applies a linear contrast stretch to a raw, headerless,\n"
    "single-band 8-bit image and writes the result as a raw file of the same\n"
    "layout. It asks for the input file, the line length, the output file and\n"
    "the low and high levels, and maps every level exactly, at the speed of a\n"
    "plain copy of the file.\n"
    ".\n"
    "rawhist shows the level histogram of such an image, with percentiles and\n"
    "suggested bounds, and the histogram a given stretch would produce.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-options.cmake)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME
      "rawstretch-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR}")
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # A static executable needs no library; a dynamic one gets its
  # dependencies from dpkg-shlibdeps.
  if(NOT RAWSTRETCH_STATIC)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
endif()

include(CPack)
