list(APPEND PACKAGE_SOURCES
  src/commands/application_commands.cpp
  src/commands/arrange_commands.cpp
  src/commands/catalogue.cpp
  src/commands/catalogue_support.cpp
  src/commands/edit_commands.cpp
  src/commands/insert_commands.cpp
  src/commands/key_dispatch.cpp
  src/commands/menus.cpp
  src/commands/object_commands.cpp
  src/commands/shortcuts.cpp
  src/commands/spelling_commands.cpp
  src/commands/text_commands.cpp
  src/commands/tool_commands.cpp
  src/commands/view_commands.cpp)
