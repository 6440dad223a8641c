brisle_test(editor_registry_tests
  SOURCES
    tests/registry/exporters_test.cpp
    tests/registry/extension_registry_test.cpp
  DEPS brisle::editor)
