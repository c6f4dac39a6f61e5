# Runs at install time: the shipped list. Installed under /usr it is a
# configuration file, /etc/lumivale/words.json, which dpkg keeps when the
# administrator has edited it; share/lumivale/words.json, where the program
# looks, links to it (absolute, as Debian wants links from one top-level
# folder into another). Under any other prefix the list is a plain file in
# share/lumivale.
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(shared "$ENV{DESTDIR}${prefix}/share/lumivale")
if(prefix STREQUAL "/usr")
  # file(INSTALL) puts DESTDIR in front by itself; the link and folder
  # below are made by hand and need it.
  file(INSTALL "${LUMIVALE_WORDS}" DESTINATION "/etc/lumivale" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(MAKE_DIRECTORY "${shared}")
  message(STATUS "Installing: ${shared}/words.json -> /etc/lumivale/words.json")
  file(REMOVE "${shared}/words.json")
  file(CREATE_LINK "/etc/lumivale/words.json" "${shared}/words.json" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${shared}/words.json")
else()
  file(INSTALL "${LUMIVALE_WORDS}" DESTINATION "${prefix}/share/lumivale" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
