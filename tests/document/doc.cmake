find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
mirabel_add_test(doc_document_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mirabel_doc_test.cpp
  LIBS mirabel_doc)
mirabel_add_test(doc_widgets_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/doc_commands_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/resize_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/new_image_dialog_test.cpp
          $<TARGET_OBJECTS:mirabel_shell_test_env>
  LIBS mirabel_doc Qt6::Test)
mirabel_add_test(doc_formats_open_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/formats_open_test.cpp
  LIBS mirabel_doc mirabel_formats_rows)
