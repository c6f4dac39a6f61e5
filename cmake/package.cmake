# What users install: the version in the places that show it, the Linux
# .deb (CPack, from the install under /usr) and the files of the Windows zip.
# PROJECT_VERSION, set once in project(), is the only version number.

# For the packaging scripts, which run outside CMake.
file(WRITE ${CMAKE_BINARY_DIR}/version.txt "${PROJECT_VERSION}\n")
# The program's page, which the installer names in "Apps & features".
file(WRITE ${CMAKE_BINARY_DIR}/homepage.txt "${LUMIVALE_WEB_EDITION_URL}\n")

if(NOT TARGET lumivale)
  return()
endif()

if(WIN32)
  # The zip's read-me, with Windows line ends and a byte-order mark, so that
  # every Notepad shows the lines and reads the Japanese as UTF-8.
  file(READ ${CMAKE_SOURCE_DIR}/share/windows/README.txt.in readme)
  string(ASCII 239 187 191 bom)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/README.txt CONTENT "${bom}${readme}" @ONLY NEWLINE_STYLE CRLF)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${CMAKE_SOURCE_DIR}/share/windows/README.txt.in)
  return()
endif()

set(LUMIVALE_MAINTAINER "norvik-tools <lumivale@example.org>" CACHE STRING
  "Maintainer named in the Linux package (name <address>)")

# /usr/share/doc/lumivale: the copyright and, compressed as Debian wants it
# (-9, no name or time stamp), the changelog of this native package; and the
# manual page.
set(doc_dir ${CMAKE_BINARY_DIR}/package-doc)
configure_file(${CMAKE_SOURCE_DIR}/share/doc/changelog.in ${doc_dir}/changelog @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/share/man/lumivale.1.in ${doc_dir}/lumivale.1 @ONLY)
add_custom_command(
  OUTPUT ${doc_dir}/changelog.gz ${doc_dir}/lumivale.1.gz
  COMMAND gzip -9nfk ${doc_dir}/changelog ${doc_dir}/lumivale.1
  DEPENDS ${doc_dir}/changelog ${doc_dir}/lumivale.1
  VERBATIM)
add_custom_target(lumivale_package_doc ALL DEPENDS ${doc_dir}/changelog.gz ${doc_dir}/lumivale.1.gz)
add_dependencies(lumivale lumivale_package_doc)
install(FILES ${CMAKE_SOURCE_DIR}/share/doc/copyright ${doc_dir}/changelog.gz
        DESTINATION share/doc/lumivale)
install(FILES ${doc_dir}/lumivale.1.gz DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumivale)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${LUMIVALE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "vocabulary word in the notification area, for writers")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Lumivale keeps one Japanese vocabulary word in view at a time: in the tray\n"
  "icon's picture and tooltip, in the tray menu and in a small always-on-top\n"
  "word window at the taskbar. It moves to another random word every 15, 30,\n"
  "60 or 120 seconds; a click opens the word's page of usage examples.")
# Installed with DESTDIR under the real prefix, so that the desktop entry's
# Exec names /usr/bin/lumivale and not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not seen by dpkg-shlibdeps: curl is opened at the first refresh, and pages
# open through xdg-open.
# CURLOPT_PROTOCOLS_STR came with libcurl 7.85.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.85.0), xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The shipped list is a configuration file: an edited one survives upgrades.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/share/deb/conffiles)
include(CPack)
