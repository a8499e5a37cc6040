# The picture document and its commands, with the New Image and Resize Image dialogs and the
# document's user interface in the running program.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_library(mirabel_doc STATIC
  ${CMAKE_CURRENT_LIST_DIR}/mirabel_doc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/doc_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_coupling.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_fields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/new_image_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_doc_ui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mirabel_doc.h
  ${CMAKE_CURRENT_LIST_DIR}/new_image_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/resize_dialog.h
)
set_target_properties(mirabel_doc PROPERTIES AUTOMOC ON)
target_include_directories(mirabel_doc PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(mirabel_doc PUBLIC
  mirabel_dispatch mirabel_native mirabel_kernels mirabel_undo mirabel_settings
  mirabel_shell mirabel_controls mirabel_framework Qt6::Widgets)
