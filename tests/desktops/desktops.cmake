# The program on whole desktops from Debian's packages, each started once,
# headless, with input sent to the desktop as a user's would be.
# GNOME Shell on Wayland, nested in Xvfb: no tray, so the word window's
# right press opens the menu, which must close when dismissed.
add_test(NAME desktops.gnome_wayland COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-gnome $<TARGET_FILE:lumivale>)
set_tests_properties(desktops.gnome_wayland PROPERTIES LABELS desktops SKIP_RETURN_CODE 77 TIMEOUT 240)
# KDE Plasma on Wayland, nested in Xvfb: the tray icon's left and right
# clicks open the menu at the icon, which Escape and a click elsewhere close.
add_test(NAME desktops.plasma_wayland
  COMMAND ${CMAKE_SOURCE_DIR}/tests/desktops/plasma_wayland.sh $<TARGET_FILE:lumivale> ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(desktops.plasma_wayland PROPERTIES LABELS desktops SKIP_RETURN_CODE 77 TIMEOUT 240)
# GNOME Shell with Ubuntu's layout: the AppIndicator extension puts the icon
# in the top bar, the dock stands on the left. The word window must stand
# below the bar and stay in view in both modes.
add_test(NAME desktops.gnome_ubuntu COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-gnome --ubuntu $<TARGET_FILE:lumivale>)
set_tests_properties(desktops.gnome_ubuntu PROPERTIES LABELS desktops SKIP_RETURN_CODE 77 TIMEOUT 240)
# Whole X11 desktops with their packaged layouts, each on a virtual display
# of its own: the word window in view in both modes at start, after the tray
# icon's menu, after a click on the panel and over a maximised terminal.
foreach(desktop cinnamon budgie enlightenment)
  add_test(NAME desktops.${desktop}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-x-display ${CMAKE_SOURCE_DIR}/tests/desktops/x11_desktop.sh
            ${desktop} $<TARGET_FILE:lumivale> ${CMAKE_BINARY_DIR}/screenshots)
  set_tests_properties(desktops.${desktop} PROPERTIES
    ENVIRONMENT "SCREEN=1920x1080;TRAY=none" LABELS desktops SKIP_RETURN_CODE 77 TIMEOUT 180)
endforeach()
