# Import and export dispatch by file extension.
add_library(mirabel_dispatch STATIC ${CMAKE_CURRENT_LIST_DIR}/dispatch.cpp)
target_link_libraries(mirabel_dispatch PUBLIC mirabel_model mirabel_codec mirabel_depth mirabel_native)
