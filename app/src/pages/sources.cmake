list(APPEND PACKAGE_SOURCES
  src/pages/master_commands.cpp
  src/pages/page_commands.cpp
  src/pages/page_list.cpp
  src/pages/page_setup_commands.cpp
  src/pages/section_commands.cpp)
