# The file dialogs' previews: the browse preview of large files against Qt's own image reader,
# and the export preview's re-render after an option change against the plain merge.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
mirabel_add_bench(bench_dialogs_preview
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialogs/preview_bench.cpp
  LIBS mirabel_export_dialogs mirabel_formats_rows Qt6::Widgets)
