mirabel_add_test(cli_effects_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_effects_test.cpp
  LIBS mirabel_cli_effects mirabel_kernels mirabel_transform)

mirabel_add_test(cli_effects_program_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_effects_program_test.cpp
  LIBS mirabel_cli mirabel_kernels mirabel_transform)
add_dependencies(cli_effects_program_tests mirabel)
target_compile_definitions(cli_effects_program_tests PRIVATE
  MIRABEL_SYSTEM_PYTHON="${MIRABEL_SYSTEM_PYTHON}"
  MIRABEL_CLI_PATH="$<TARGET_FILE:mirabel>")
