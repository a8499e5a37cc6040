# The view's window-free arithmetic and picture rendering.
add_library(mirabel_view_geometry STATIC
  ${CMAKE_CURRENT_LIST_DIR}/view_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_render.cpp)
target_link_libraries(mirabel_view_geometry PUBLIC mirabel_model)
