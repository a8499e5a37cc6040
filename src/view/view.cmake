# The picture view widget, its commands and pointers, printing, and the document kind that joins
# the document with its view for the program.
find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport)
add_library(mirabel_view STATIC
  ${CMAKE_CURRENT_LIST_DIR}/mirabel_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/view_print.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pointer_shape.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pointer_cursors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/view_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/document_kind.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mirabel_view.h
  ${CMAKE_CURRENT_LIST_DIR}/document_kind.h
)
set_target_properties(mirabel_view PROPERTIES AUTOMOC ON)
target_include_directories(mirabel_view PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(mirabel_view PUBLIC
  mirabel_doc mirabel_view_geometry mirabel_shell Qt6::Widgets Qt6::PrintSupport)
