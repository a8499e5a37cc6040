# The application object and the window start-up; the program itself is `mirabel` (cli.cmake),
# which starts the editor unless its arguments ask for a window-less run.
find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport)
add_library(mirabel_gui_app STATIC
  ${CMAKE_CURRENT_LIST_DIR}/mirabel_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gui_main.cpp
)
set_target_properties(mirabel_gui_app PROPERTIES AUTOMOC ON)
target_include_directories(mirabel_gui_app PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(mirabel_gui_app PUBLIC
  mirabel_view mirabel_formats_rows mirabel_shell_dialogs mirabel_shell mirabel_settings mirabel_profile_qsettings mirabel_model
  Qt6::Widgets Qt6::PrintSupport)

# The user guide and the link targets beside the program in the build tree, as after install.
set(_mirabel_data ${CMAKE_SOURCE_DIR}/resources)
file(GLOB _mirabel_help ${_mirabel_data}/help/*)
add_custom_target(mirabel_gui_data ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share/mirabel/help
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_mirabel_help} ${CMAKE_BINARY_DIR}/share/mirabel/help/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_mirabel_data}/about-links.ini
          ${CMAKE_BINARY_DIR}/share/mirabel/about-links.ini
  DEPENDS ${_mirabel_help} ${_mirabel_data}/about-links.ini
  COMMENT "Copying the user guide")

include(GNUInstallDirs)
install(TARGETS mirabel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_mirabel_help} DESTINATION ${CMAKE_INSTALL_DATADIR}/mirabel/help)
install(FILES ${_mirabel_data}/about-links.ini DESTINATION ${CMAKE_INSTALL_DATADIR}/mirabel)
install(FILES ${_mirabel_data}/mirabel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_mirabel_data}/icons/mirabel.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${_mirabel_data}/mirabel-mime.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME mirabel.xml)
