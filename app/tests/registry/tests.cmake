brisle_test(editor_registry_tests
  SOURCES
    tests/registry/extension_registry_test.cpp
  DEPS brisle::editor)
