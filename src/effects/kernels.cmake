# Pixel kernels: Qt-free functions from a 32-bit PackedDib to a new one.
find_package(Threads REQUIRED)
add_library(mirabel_kernels STATIC
  ${CMAKE_CURRENT_LIST_DIR}/kernel_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blur.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gaussian.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sharpen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/emboss.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sunspot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/color.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rotate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mirror.cpp
)
target_link_libraries(mirabel_kernels PUBLIC mirabel_dib PRIVATE Threads::Threads)
# The kernels' double arithmetic is part of their results: never fuse a multiply and an add,
# whatever the target. Optimise fully outside debug builds so the loops vectorise.
target_compile_options(mirabel_kernels PRIVATE -ffp-contract=off $<$<NOT:$<CONFIG:Debug>>:-O3>)
