mirabel_add_test(cli_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_test.cpp
  LIBS mirabel_cli)
add_dependencies(cli_tests mirabel)
target_compile_definitions(cli_tests PRIVATE
  MIRABEL_SYSTEM_PYTHON="${MIRABEL_SYSTEM_PYTHON}"
  MIRABEL_CLI_PATH="$<TARGET_FILE:mirabel>")
