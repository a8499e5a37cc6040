# Depth conversion and palettes for the export path.
add_library(mirabel_depth STATIC ${CMAKE_CURRENT_LIST_DIR}/depth.cpp)
target_link_libraries(mirabel_depth PUBLIC mirabel_dib mirabel_transform mirabel_services)
