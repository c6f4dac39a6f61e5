# The real program on real desktop panels from Debian's packages, each with
# its packaged default configuration, under openbox: tint2 (bottom, an X
# notification area) and xfce4-panel (top, whose notification area takes the
# program's D-Bus item). A click on the panel must not bury the word window.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
add_executable(x_probe ${CMAKE_CURRENT_SOURCE_DIR}/x_probe.cpp)
target_link_libraries(x_probe PRIVATE PkgConfig::XCB)

foreach(panel tint2 xfce4-panel)
  string(REPLACE "-" "_" name ${panel})
  add_test(NAME panels.${name}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display ${CMAKE_CURRENT_SOURCE_DIR}/real_panel.sh
            ${panel} $<TARGET_FILE:lumivale> $<TARGET_FILE:x_probe>)
  set_tests_properties(panels.${name} PROPERTIES
    ENVIRONMENT "SCREEN=1280x800;TRAY=none" LABELS x11 TIMEOUT 180)
endforeach()
# The self-raising window on one of them.
set_tests_properties(panels.tint2 PROPERTIES ENVIRONMENT "SCREEN=1280x800;TRAY=none;FIGHT=1")

# LXQt's panel (its notification area takes the program's D-Bus item): forty
# word changes in "taskbar" mode, each one standing on the panel.
add_test(NAME panels.lxqt_panel
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display ${CMAKE_CURRENT_SOURCE_DIR}/lxqt_panel.sh $<TARGET_FILE:lumivale>)
set_tests_properties(panels.lxqt_panel PROPERTIES
  ENVIRONMENT "SCREEN=1920x1080;TRAY=none" LABELS x11 TIMEOUT 180 SKIP_RETURN_CODE 77)

# MATE's panel, whose notification area calls the item's Activate with a
# point of its own for a left click: the menu opens at the pointer.
add_test(NAME panels.mate_panel
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display ${CMAKE_CURRENT_SOURCE_DIR}/mate_panel.sh $<TARGET_FILE:lumivale>)
set_tests_properties(panels.mate_panel PROPERTIES
  ENVIRONMENT "SCREEN=1280x800;TRAY=none" LABELS x11 TIMEOUT 120 SKIP_RETURN_CODE 77)

# IceWM, whose own taskbar is no window of its stacking list; the screen
# after its rounds is saved to build/screenshots/icewm.png.
add_test(NAME panels.icewm
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display ${CMAKE_CURRENT_SOURCE_DIR}/icewm_panel.sh
          $<TARGET_FILE:lumivale> $<TARGET_FILE:x_probe> ${CMAKE_BINARY_DIR}/screenshots/icewm.png)
set_tests_properties(panels.icewm PROPERTIES ENVIRONMENT "SCREEN=1280x800;TRAY=none" LABELS x11 TIMEOUT 120)

# What tells the word window that a window now covers it: on a bare X server
# (the root's children) and under openbox (its stacking list).
add_executable(stacking_watch_tests ${CMAKE_CURRENT_SOURCE_DIR}/stacking_watch_test.cpp)
target_link_libraries(stacking_watch_tests PRIVATE lumivale_x11 GTest::gtest_main)
add_test(NAME stacking.no_window_manager
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display $<TARGET_FILE:stacking_watch_tests>)
add_test(NAME stacking.openbox
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display ${CMAKE_CURRENT_SOURCE_DIR}/with_openbox.sh
          $<TARGET_FILE:stacking_watch_tests>)
set_tests_properties(stacking.no_window_manager stacking.openbox PROPERTIES
  ENVIRONMENT "SCREEN=800x600;TRAY=none" LABELS x11 TIMEOUT 60)
set_tests_properties(stacking.openbox PROPERTIES ENVIRONMENT "SCREEN=800x600;TRAY=none;STACKING_WM=1")

# What tells the word window that full-screen work came in front or left, on
# a bare X server: the test names the active window as a window manager does.
add_executable(front_watch_tests ${CMAKE_CURRENT_SOURCE_DIR}/front_watch_test.cpp)
target_link_libraries(front_watch_tests PRIVATE lumivale_x11 GTest::gtest_main)
add_test(NAME x11.front_watch
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display $<TARGET_FILE:front_watch_tests>)
set_tests_properties(x11.front_watch PROPERTIES ENVIRONMENT "SCREEN=800x600;TRAY=none" LABELS x11 TIMEOUT 60)

# The property reader and the window hints the adapters share, on a bare X server.
add_executable(x11_properties_tests ${CMAKE_CURRENT_SOURCE_DIR}/properties_test.cpp)
target_link_libraries(x11_properties_tests PRIVATE lumivale_x11 GTest::gtest_main)
add_test(NAME x11.properties
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display $<TARGET_FILE:x11_properties_tests>)
set_tests_properties(x11.properties PROPERTIES ENVIRONMENT "SCREEN=800x600;TRAY=none" LABELS x11 TIMEOUT 60)

# What the server says of itself and of its pointer, on a bare X server.
add_executable(x11_server_queries_tests ${CMAKE_CURRENT_SOURCE_DIR}/server_queries_test.cpp)
target_link_libraries(x11_server_queries_tests PRIVATE lumivale_x11 GTest::gtest_main)
add_test(NAME x11.server_queries
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display $<TARGET_FILE:x11_server_queries_tests>)
set_tests_properties(x11.server_queries PROPERTIES ENVIRONMENT "SCREEN=800x600;TRAY=none" LABELS x11 TIMEOUT 60)
