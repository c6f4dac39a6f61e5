# The tray adapters of the Linux edition. The text renderer runs on Qt's
# offscreen platform; the rest on a virtual display with a notification area.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

add_executable(tray_text_tests ${CMAKE_CURRENT_SOURCE_DIR}/tray_text_test.cpp)
target_link_libraries(tray_text_tests PRIVATE lumivale_qt lumivale_core GTest::gtest)
add_test(NAME tray.text_renderer COMMAND tray_text_tests)
set_tests_properties(tray.text_renderer PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS x11 TIMEOUT 120)
# The same where fontconfig knows no Japanese face: today's fallback.
add_test(NAME tray.text_renderer_without_japanese COMMAND tray_text_tests
  --gtest_filter=FontFolders.WindowsFamily*:Tray/InkCentred.*)
set_tests_properties(tray.text_renderer_without_japanese PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FONTCONFIG_FILE=${CMAKE_CURRENT_SOURCE_DIR}/latin-fonts.conf"
  LABELS x11 TIMEOUT 120)

add_executable(tray_adapter_tests ${CMAKE_CURRENT_SOURCE_DIR}/tray_adapter_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/qt_test_main.cpp)
target_link_libraries(tray_adapter_tests PRIVATE lumivale_qt lumivale_fakes Qt6::Test GTest::gtest)
add_test(NAME tray.qt_adapter
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display $<TARGET_FILE:tray_adapter_tests>)
set_tests_properties(tray.qt_adapter PROPERTIES
  ENVIRONMENT "SCREEN=800x600;QT_QPA_PLATFORM=xcb" LABELS x11 TIMEOUT 180)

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
