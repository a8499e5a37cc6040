# Pixel kernels on a 4000 x 3000 image against memcpy and an outside Gaussian blur process.
mirabel_add_bench(bench_kernels
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/kernels_bench.cpp
  LIBS mirabel_kernels)
