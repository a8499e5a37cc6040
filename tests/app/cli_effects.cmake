mirabel_add_test(cli_effects_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_effects_test.cpp
  LIBS mirabel_cli_effects mirabel_kernels)
