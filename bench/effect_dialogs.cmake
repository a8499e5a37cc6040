# The effect dialogs' preview, from a committed value to the repainted view, against the bare
# kernel on the same block.
mirabel_add_bench(bench_effect_dialogs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/effect_dialogs_bench.cpp
  LIBS mirabel_effect_dialogs mirabel_view)
