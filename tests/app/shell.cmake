find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
mirabel_add_test(shell_app_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_app_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/shell/qt_app_env.cpp
  LIBS mirabel_gui_app Qt6::Test)
