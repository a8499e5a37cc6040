mirabel_add_bench(bench_view
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/view_bench.cpp
  LIBS mirabel_view)
