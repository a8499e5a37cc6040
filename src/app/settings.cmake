# Application settings: the preference record and its load and save rules (no Qt).
add_library(mirabel_settings STATIC ${CMAKE_CURRENT_LIST_DIR}/settings.cpp)
target_link_libraries(mirabel_settings PUBLIC mirabel_profile)
