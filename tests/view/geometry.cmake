mirabel_add_test(view_geometry_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/view_geometry_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/picture_render_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/checkerboard_test.cpp
  LIBS mirabel_view_geometry)
