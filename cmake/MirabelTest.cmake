# mirabel_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable whose tests CTest discovers before they run; every test program links
# the shared test helpers (tests/support).
find_package(GTest REQUIRED)
include(GoogleTest)
function(mirabel_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} mirabel_test_support GTest::gtest GTest::gtest_main
    GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE MIRABEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# The interop tests run the system's Python, where the Debian PIL package lives.
find_program(MIRABEL_SYSTEM_PYTHON python3 PATHS /usr/bin /bin NO_DEFAULT_PATH)
if(NOT MIRABEL_SYSTEM_PYTHON)
  find_program(MIRABEL_SYSTEM_PYTHON python3 REQUIRED)
endif()
