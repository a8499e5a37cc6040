mirabel_add_test(dispatch_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dispatch_test.cpp
  LIBS mirabel_dispatch)
target_compile_definitions(dispatch_tests PRIVATE MIRABEL_SYSTEM_PYTHON="${MIRABEL_SYSTEM_PYTHON}")
