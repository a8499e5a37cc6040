# Effects on the command line: parsing --effect arguments and applying them to a picture.
# Qt-free; the command line itself links it.
add_library(mirabel_cli_effects STATIC ${CMAKE_CURRENT_LIST_DIR}/cli_effects.cpp)
target_link_libraries(mirabel_cli_effects PUBLIC mirabel_model PRIVATE mirabel_kernels mirabel_transform)
