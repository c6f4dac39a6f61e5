# The tray adapters of the Linux edition. The text renderer runs on Qt's
# offscreen platform; the rest on a virtual display with a notification area.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

add_executable(tray_text_tests ${CMAKE_CURRENT_SOURCE_DIR}/tray_text_test.cpp)
target_link_libraries(tray_text_tests PRIVATE lumivale_qt lumivale_core GTest::gtest)
add_test(NAME tray.text_renderer COMMAND tray_text_tests)
set_tests_properties(tray.text_renderer PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS x11 TIMEOUT 120)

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
