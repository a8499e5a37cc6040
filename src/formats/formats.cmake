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

# AVI frame import: FFmpeg decodes the frames.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MIRABEL_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
add_library(mirabel_formats_avi STATIC ${CMAKE_CURRENT_LIST_DIR}/avi_reader.cpp)
target_link_libraries(mirabel_formats_avi PUBLIC mirabel_formats PRIVATE PkgConfig::MIRABEL_FFMPEG)

# The formats' rows in the import and export dispatch.
add_library(mirabel_formats_rows STATIC ${CMAKE_CURRENT_LIST_DIR}/format_rows.cpp)
target_link_libraries(mirabel_formats_rows PUBLIC mirabel_formats mirabel_formats_avi
  mirabel_dispatch mirabel_codec mirabel_transform)
