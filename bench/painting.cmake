# The painting tools on a 4000 x 3000 object: pen segments (mask and alpha), a long straight
# line, the pencil's commit and a whole pointer move with its repaint, and the flood fills,
# against memcpy of the same image.
mirabel_add_bench(bench_painting
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/painting_bench.cpp
  LIBS mirabel_tools)
