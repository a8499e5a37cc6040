find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
mirabel_add_test(view_widget_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mirabel_view_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/document_kind_test.cpp
          $<TARGET_OBJECTS:mirabel_shell_test_env>
  LIBS mirabel_view Qt6::Test)
