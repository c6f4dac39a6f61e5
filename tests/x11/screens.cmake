# The real program on a real two-monitor X server (Xorg's dummy driver) under
# openbox: placement on the primary monitor, display changes followed at once,
# above a raised dock, scale factor 2. One server for all the cases.
add_test(NAME screens.two_monitors
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/two_monitors.sh $<TARGET_FILE:lumivale>)
set_tests_properties(screens.two_monitors PROPERTIES LABELS x11 TIMEOUT 300)
