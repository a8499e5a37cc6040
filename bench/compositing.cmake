find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
mirabel_add_bench(bench_compositing
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/compositing_bench.cpp
  LIBS mirabel_model PkgConfig::PIXMAN)
