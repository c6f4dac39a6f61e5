# Build-time addresses, the shipped word list beside the built program, and
# the Linux install: bin/lumivale, share/lumivale/words.json, the desktop
# entry, the icon and the AppStream metainfo.

set(LUMIVALE_GAS_URL "" CACHE STRING
  "Remote word list endpoint (http:// or https://); empty: the program never refreshes its list")

# The addresses end up in JSON text and in C string literals: printable ASCII
# without spaces, quotes or backslashes (percent-encode anything else).
foreach(var LUMIVALE_GAS_URL LUMIVALE_WEB_EDITION_URL LUMIVALE_NORVIK_URL)
  if(var STREQUAL "LUMIVALE_GAS_URL" AND "${${var}}" STREQUAL "")
    continue()
  endif()
  if(NOT "${${var}}" MATCHES "^[Hh][Tt][Tt][Pp][Ss]?://[]!#-[^-~]+$")
    message(FATAL_ERROR "${var} must be an http:// or https:// address of printable ASCII "
      "without spaces, quotes or backslashes (percent-encode the rest); it is \"${${var}}\"")
  endif()
endforeach()

# The logic tests read the shipped list from the sources.
if(TARGET logic_tests)
  target_compile_definitions(logic_tests PRIVATE LUMIVALE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

if(NOT TARGET lumivale)
  return()
endif()

# words.json beside the built program, with the configured endpoint written
# in. The address goes through a file that changes only with it, so that a
# new address rebuilds the list with every generator.
set(LUMIVALE_WORDS_OUT ${CMAKE_BINARY_DIR}/words.json)
set(gas_url_file ${CMAKE_BINARY_DIR}/gas_url.txt)
set(old_gas_url "")
if(EXISTS ${gas_url_file})
  file(READ ${gas_url_file} old_gas_url)
endif()
if(NOT EXISTS ${gas_url_file} OR NOT "${old_gas_url}" STREQUAL "${LUMIVALE_GAS_URL}")
  file(WRITE ${gas_url_file} "${LUMIVALE_GAS_URL}")
endif()
add_custom_command(
  OUTPUT ${LUMIVALE_WORDS_OUT}
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/words.json -DOUT=${LUMIVALE_WORDS_OUT}
          -DURL_FILE=${gas_url_file} -P ${CMAKE_SOURCE_DIR}/cmake/place_words.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/words.json ${gas_url_file}
          ${CMAKE_SOURCE_DIR}/cmake/place_words.cmake
  COMMENT "Placing words.json beside the program"
  VERBATIM)
add_custom_target(lumivale_words ALL DEPENDS ${LUMIVALE_WORDS_OUT})
add_dependencies(lumivale lumivale_words)

if(WIN32)
  return()
endif()

# The layout that bundled_words_path looks for: <prefix>/bin beside
# <prefix>/share/lumivale. Fixed names, so that the two always agree.
install(TARGETS lumivale RUNTIME DESTINATION bin)
install(CODE "set(LUMIVALE_WORDS \"${LUMIVALE_WORDS_OUT}\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/install_words.cmake)
install(FILES ${CMAKE_SOURCE_DIR}/share/icons/hicolor/scalable/apps/lumivale.svg
        DESTINATION share/icons/hicolor/scalable/apps)
# PNG sizes of the same icon, for panels and menus that take no SVG. Made
# here from the SVG; rsvg-convert writes no time or tool stamp in them.
find_program(LUMIVALE_RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_svg ${CMAKE_SOURCE_DIR}/share/icons/hicolor/scalable/apps/lumivale.svg)
set(icon_pngs "")
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/lumivale.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${LUMIVALE_RSVG_CONVERT} --width=${size} --height=${size} --format=png --output=${png} ${icon_svg}
    DEPENDS ${icon_svg}
    VERBATIM)
  list(APPEND icon_pngs ${png})
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(lumivale_icons ALL DEPENDS ${icon_pngs})
add_dependencies(lumivale lumivale_icons)
# The desktop entry names the installed program by its full path, taken at
# install time so that --prefix is honoured.
install(CODE "set(LUMIVALE_DESKTOP_SOURCE \"${CMAKE_SOURCE_DIR}/share/applications/lumivale.desktop\")")
install(CODE "set(LUMIVALE_VERSION \"${PROJECT_VERSION}\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/install_desktop.cmake)

# The software centres' description. Its release date is the one of the
# changelog's entry, so that the version's date is written once.
file(STRINGS ${CMAKE_SOURCE_DIR}/share/doc/changelog.in trailer REGEX "^ -- ")
if(NOT trailer MATCHES ", ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "share/doc/changelog.in: no date in its trailer line")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_2}" month)
if(month LESS 0)
  message(FATAL_ERROR "share/doc/changelog.in: no month \"${CMAKE_MATCH_2}\"")
endif()
math(EXPR month "${month} + 1")
string(LENGTH "${day}" day_digits)
if(day_digits EQUAL 1)
  set(day "0${day}")
endif()
if(month LESS 10)
  set(month "0${month}")
endif()
set(LUMIVALE_RELEASE_DATE "${year}-${month}-${day}")
# The page's address goes into XML text.
set(LUMIVALE_HOMEPAGE_XML "${LUMIVALE_WEB_EDITION_URL}")
string(REPLACE "&" "&amp;" LUMIVALE_HOMEPAGE_XML "${LUMIVALE_HOMEPAGE_XML}")
string(REPLACE "<" "&lt;" LUMIVALE_HOMEPAGE_XML "${LUMIVALE_HOMEPAGE_XML}")
string(REPLACE ">" "&gt;" LUMIVALE_HOMEPAGE_XML "${LUMIVALE_HOMEPAGE_XML}")
set(metainfo ${CMAKE_BINARY_DIR}/org.example.lumivale.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/share/metainfo/org.example.lumivale.metainfo.xml.in ${metainfo} @ONLY)
install(FILES ${metainfo} DESTINATION share/metainfo)
