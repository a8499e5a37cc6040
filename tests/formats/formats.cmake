mirabel_add_test(formats_gif_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gif_reader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gif_writer_test.cpp
  LIBS mirabel_formats)

find_package(GIF REQUIRED)
mirabel_add_test(formats_gif_interop_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gif_interop_test.cpp
  LIBS mirabel_formats GIF::GIF)

mirabel_add_test(formats_icon_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/icon_reader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/icon_writer_test.cpp
  LIBS mirabel_formats)

mirabel_add_test(formats_picture_export_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/picture_export_test.cpp
  LIBS mirabel_formats)

mirabel_add_test(formats_psd_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/psd_test.cpp
  LIBS mirabel_formats mirabel_native)

mirabel_add_test(formats_avi_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/avi_test.cpp
  LIBS mirabel_formats_avi)

mirabel_add_test(formats_rows_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rows_test.cpp
  LIBS mirabel_formats_rows)
target_compile_definitions(formats_rows_tests PRIVATE MIRABEL_PROGRAM="$<TARGET_FILE:mirabel>")
add_dependencies(formats_rows_tests mirabel)

mirabel_add_test(formats_progress_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/progress_test.cpp
  LIBS mirabel_formats)
