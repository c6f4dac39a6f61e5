# Runs at install time: writes the desktop entry with Exec and TryExec
# naming <prefix>/bin/lumivale, quoted as desktop entries require.
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(program "${prefix}/bin/lumivale")

# Exec: a path with anything beyond the plainest characters is double-quoted,
# with ", `, $ and \ escaped inside the quotes; % is doubled. Then every
# backslash is doubled once more for the value's own string escaping.
set(exec "${program}")
if(exec MATCHES "[^-A-Za-z0-9/._+,:@]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "${exec}")
# TryExec is a plain string value.
string(REPLACE "\\" "\\\\" try_exec "${program}")

file(READ "${LUMIVALE_DESKTOP_SOURCE}" entry)
foreach(key Exec TryExec)
  string(REGEX MATCH "\n${key}=[^\n]*" line "${entry}")
  if(line STREQUAL "")
    message(FATAL_ERROR "${LUMIVALE_DESKTOP_SOURCE} has no ${key} line")
  endif()
  if(key STREQUAL "Exec")
    string(REPLACE "${line}" "\nExec=${exec}" entry "${entry}")
  else()
    string(REPLACE "${line}" "\nTryExec=${try_exec}" entry "${entry}")
  endif()
endforeach()

# The entry's own Version key is the version of the entry format; the
# program's version goes in a key of its own.
if(NOT entry MATCHES "\n$")
  string(APPEND entry "\n")
endif()
string(APPEND entry "X-Lumivale-Version=${LUMIVALE_VERSION}\n")

set(target "$ENV{DESTDIR}${prefix}/share/applications/lumivale.desktop")
message(STATUS "Installing: ${target}")
file(WRITE "${target}" "${entry}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${target}")
