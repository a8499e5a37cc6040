# The command line: export options, window-less export and info, and the program itself.
add_library(mirabel_cli STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cli.cpp
  ${CMAKE_CURRENT_LIST_DIR}/export_options.cpp)
target_link_libraries(mirabel_cli PUBLIC mirabel_dispatch mirabel_native mirabel_settings
  mirabel_cli_effects)

add_executable(mirabel ${CMAKE_CURRENT_LIST_DIR}/cli_main.cpp)
target_link_libraries(mirabel PRIVATE mirabel_cli mirabel_formats_rows mirabel_profile_qsettings
  mirabel_gui_app)
add_dependencies(mirabel mirabel_gui_data)
set_target_properties(mirabel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
