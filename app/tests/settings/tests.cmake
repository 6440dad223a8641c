brisle_test(editor_settings_tests
  SOURCES
    tests/settings/settings_test.cpp
  DEPS brisle::editor)
