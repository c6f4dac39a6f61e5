# The real Linux program's tray icon and menu on a virtual display (the Qt
# tray adapter's own tests are in tests/qt).
add_test(NAME tray.program_quit
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display ${CMAKE_CURRENT_SOURCE_DIR}/tray_program.sh
          $<TARGET_FILE:lumivale>)
set_tests_properties(tray.program_quit PROPERTIES
  ENVIRONMENT "SCREEN=800x600;QT_QPA_PLATFORM=xcb" LABELS x11 TIMEOUT 120)

# No notification area at first: the word window's right press opens the menu;
# a panel started later, and again, takes the icon.
add_test(NAME tray.program_without_panel
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display ${CMAKE_CURRENT_SOURCE_DIR}/no_tray_program.sh
          $<TARGET_FILE:lumivale>)
set_tests_properties(tray.program_without_panel PROPERTIES
  ENVIRONMENT "SCREEN=1024x768;TRAY=none;QT_QPA_PLATFORM=xcb" LABELS x11 TIMEOUT 180)

# One program per user folder.
add_test(NAME tray.one_program
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display ${CMAKE_CURRENT_SOURCE_DIR}/one_program.sh
          $<TARGET_FILE:lumivale>)
set_tests_properties(tray.one_program PROPERTIES
  ENVIRONMENT "SCREEN=800x600;QT_QPA_PLATFORM=xcb" LABELS x11 TIMEOUT 240)

# A D-Bus tray: a private session bus with a watcher and a host made for the
# test, on a display without an X notification area.
add_test(NAME tray.program_dbus
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display dbus-run-session --
          /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/sni_host.py $<TARGET_FILE:lumivale>)
set_tests_properties(tray.program_dbus PROPERTIES
  ENVIRONMENT "SCREEN=800x600;TRAY=none;QT_QPA_PLATFORM=xcb" LABELS x11 TIMEOUT 180)
