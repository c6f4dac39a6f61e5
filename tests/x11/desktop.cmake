# The real program under a window manager that reserves the space of a panel:
# placement by the panel's edge, and open at login through the tray menu.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_executable(desktop_program_tests ${CMAKE_CURRENT_SOURCE_DIR}/desktop_program_test.cpp ${CMAKE_SOURCE_DIR}/tests/support/qt_test_main.cpp)
target_link_libraries(desktop_program_tests PRIVATE lumivale_core Qt6::Widgets GTest::gtest)
target_compile_definitions(desktop_program_tests PRIVATE LUMIVALE_EXE="$<TARGET_FILE:lumivale>")
add_dependencies(desktop_program_tests lumivale)

foreach(edge bottom top left)
  add_test(NAME desktop.panel_${edge}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display $<TARGET_FILE:desktop_program_tests>
            --gtest_filter=Program.StandsByThePanelInBothModes)
  set_tests_properties(desktop.panel_${edge} PROPERTIES
    ENVIRONMENT "SCREEN=2560x1440;DESKTOP_PANEL=${edge};QT_QPA_PLATFORM=xcb" LABELS x11 TIMEOUT 240)
endforeach()
add_test(NAME desktop.no_panel
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display $<TARGET_FILE:desktop_program_tests>)
set_tests_properties(desktop.no_panel PROPERTIES
  ENVIRONMENT "SCREEN=1024x768;DESKTOP_PANEL=none;QT_QPA_PLATFORM=xcb" LABELS x11 TIMEOUT 240)
