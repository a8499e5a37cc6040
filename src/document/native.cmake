# The native picture format (.mrb) and its PackBits rows; no Qt.
add_library(mirabel_native STATIC
  ${CMAKE_CURRENT_LIST_DIR}/packbits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/native_format.cpp
)
target_include_directories(mirabel_native PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(mirabel_native PUBLIC mirabel_model mirabel_services mirabel_io)
