# The view's window-free arithmetic.
add_library(mirabel_view_geometry STATIC ${CMAKE_CURRENT_LIST_DIR}/view_geometry.cpp)
target_link_libraries(mirabel_view_geometry PUBLIC mirabel_dib)
