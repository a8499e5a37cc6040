find_package(GIF REQUIRED)
mirabel_add_bench(bench_formats_gif
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/formats/gif_bench.cpp
  LIBS mirabel_formats GIF::GIF)
mirabel_add_bench(bench_formats_psd
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/formats/psd_bench.cpp
  LIBS mirabel_formats)
