# The selected area on a 4000 x 3000 photograph: the magic wand, the outline figure at three
# zooms, Invert, and Copy and Paste through the clipboard block, next to the picture's own
# flattening and the native format's save and load of the same pixels.
mirabel_add_bench(bench_selection
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/selection_bench.cpp
  LIBS mirabel_tools mirabel_clipboard_block mirabel_native)
