# Save and load of a large multi-object picture in the native format, next to libpng at
# compression levels 1 and 6 on the same pixels.
find_package(PNG REQUIRED)
mirabel_add_bench(bench_native
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/native_bench.cpp
  LIBS mirabel_native PNG::PNG)
