mirabel_add_test(kernels_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kernel_reference.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernels_exact_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernels_cases_test.cpp
  LIBS mirabel_kernels)
