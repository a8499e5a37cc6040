# Pixel kernels on a 4000 x 3000 image against memcpy and an outside Gaussian blur process; the
# command line's whole-process figure when the program is part of the build.
mirabel_add_bench(bench_kernels
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/kernels_bench.cpp
  LIBS mirabel_kernels)
if(TARGET mirabel)
  add_dependencies(bench_kernels mirabel)
  target_compile_definitions(bench_kernels PRIVATE MIRABEL_CLI_PATH="$<TARGET_FILE:mirabel>")
endif()
