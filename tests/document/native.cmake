mirabel_add_test(native_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/packbits_test.cpp ${CMAKE_CURRENT_LIST_DIR}/native_format_test.cpp
  LIBS mirabel_native)

# Interop with an independent PackBits decoder: the system's Python, which has the imaging
# library installed from the package list.
find_program(MIRABEL_NATIVE_PYTHON python3 PATHS /usr/bin /bin NO_DEFAULT_PATH)
if(NOT MIRABEL_NATIVE_PYTHON)
  find_program(MIRABEL_NATIVE_PYTHON python3 REQUIRED)
endif()
mirabel_add_test(native_interop_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/native_interop_test.cpp
  LIBS mirabel_native)
target_compile_definitions(native_interop_tests PRIVATE MIRABEL_SYSTEM_PYTHON="${MIRABEL_NATIVE_PYTHON}")
