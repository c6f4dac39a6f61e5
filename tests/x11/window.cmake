# The word window of the Linux edition on a virtual display: the real program
# placed, clicked and switched (the Qt word window's own tests are in tests/qt).
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_executable(window_program_tests ${CMAKE_CURRENT_SOURCE_DIR}/window_program_test.cpp ${CMAKE_SOURCE_DIR}/tests/support/qt_test_main.cpp)
target_link_libraries(window_program_tests PRIVATE lumivale_qt lumivale_core GTest::gtest)
target_compile_definitions(window_program_tests PRIVATE LUMIVALE_EXE="$<TARGET_FILE:lumivale>")
add_dependencies(window_program_tests lumivale)
# Without a window manager nothing is reserved: bottom centre on either screen.
foreach(screen 1920x1080 1024x768)
  add_test(NAME window.program_${screen}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display $<TARGET_FILE:window_program_tests>)
  set_tests_properties(window.program_${screen} PROPERTIES
    ENVIRONMENT "SCREEN=${screen};QT_QPA_PLATFORM=xcb" LABELS x11 TIMEOUT 240)
endforeach()

# A Wayland session (weston's headless compositor) beside the virtual X
# display: the word window still stands on X at its placement.
add_test(NAME window.wayland_session
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display ${CMAKE_CURRENT_SOURCE_DIR}/wayland_session.sh
          $<TARGET_FILE:lumivale>)
set_tests_properties(window.wayland_session PROPERTIES
  ENVIRONMENT "SCREEN=1920x1080" LABELS x11 TIMEOUT 180)

# What a screen reader gets from the word window and the tray menu: a private
# session bus with an accessibility bus (at-spi-bus-launcher), read through
# python3-pyatspi.
add_test(NAME window.program_accessible
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display dbus-run-session --
          /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/a11y_program.py $<TARGET_FILE:lumivale>)
set_tests_properties(window.program_accessible PROPERTIES
  ENVIRONMENT "SCREEN=800x600;QT_QPA_PLATFORM=xcb" LABELS x11 TIMEOUT 180)

# The keyboard focus stays with the user's window under openbox, which
# focuses new windows, from the start on and after a press on the word window.
add_test(NAME window.never_focused
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display ${CMAKE_CURRENT_SOURCE_DIR}/with_openbox.sh
          ${CMAKE_CURRENT_SOURCE_DIR}/never_focused.sh $<TARGET_FILE:lumivale>)
set_tests_properties(window.never_focused PROPERTIES
  ENVIRONMENT "SCREEN=1024x768" LABELS x11 TIMEOUT 120)

# A full-screen terminal in front: the word window steps aside and comes back
# when the terminal ends. openbox and IceWM keep a full-screen window above
# an always-on-top one; xfwm4 does not, so there only stepping aside keeps
# the terminal uncovered.
foreach(wm openbox icewm xfwm4)
  add_test(NAME window.full_screen_${wm}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display ${CMAKE_CURRENT_SOURCE_DIR}/full_screen.sh ${wm}
            $<TARGET_FILE:lumivale>)
  set_tests_properties(window.full_screen_${wm} PROPERTIES
    ENVIRONMENT "SCREEN=1024x768" LABELS x11 TIMEOUT 180 SKIP_RETURN_CODE 77)
endforeach()

# The word window while the desktop's scale changes under it: the font DPI
# (the resource database, then a settings manager) and work areas that
# cannot be right, written by the test itself on a bare X server. The
# screen at 192 DPI is saved to build/screenshots/xft-dpi-192.png.
add_executable(scale_program_tests ${CMAKE_CURRENT_SOURCE_DIR}/scale_program_test.cpp ${CMAKE_SOURCE_DIR}/tests/support/qt_test_main.cpp)
target_link_libraries(scale_program_tests PRIVATE lumivale_x11 Qt6::Widgets GTest::gtest)
target_compile_definitions(scale_program_tests PRIVATE LUMIVALE_EXE="$<TARGET_FILE:lumivale>")
add_dependencies(scale_program_tests lumivale)
add_test(NAME window.scale_change
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display $<TARGET_FILE:scale_program_tests>)
set_tests_properties(window.scale_change PROPERTIES
  ENVIRONMENT "SCREEN=1280x800;TRAY=none;QT_QPA_PLATFORM=xcb;SCREENSHOT=${CMAKE_BINARY_DIR}/screenshots/xft-dpi-192.png"
  LABELS x11 TIMEOUT 180)
