# The program's own file formats: GIF, icons and cursors, layered PSD (Qt-free, plain functions
# from bytes to pictures and back), and AVI frame import through FFmpeg in its own library.
add_library(mirabel_formats STATIC
  ${CMAKE_CURRENT_LIST_DIR}/byte_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gif_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gif_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icon_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ani_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icon_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/packbits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/psd_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/psd_writer.cpp
)
target_link_libraries(mirabel_formats PUBLIC mirabel_model mirabel_services)
