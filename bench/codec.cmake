# Whole-process conversions against ImageMagick on the same 4000 x 3000 files.
mirabel_add_bench(bench_codec
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/codec_bench.cpp
  LIBS mirabel_codec)
add_dependencies(bench_codec mirabel)
target_compile_definitions(bench_codec PRIVATE MIRABEL_CLI_PATH="$<TARGET_FILE:mirabel>")
