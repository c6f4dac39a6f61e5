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
