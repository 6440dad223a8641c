brisle_test(editor_command_tests
  SOURCES
    tests/commands/catalogue_test.cpp
    tests/commands/dispatch_test.cpp
    tests/commands/key_matching_test.cpp
    tests/commands/menus_test.cpp
  DEPS brisle::editor)
